#include "editor/editor_startup.h"

#include "common/font_file.h"
#include "common/text_cells.h"
#include "common/video_services.h"
#include "editor/editor_state.h"

bool start_editor(EditorState& state)
{
    if (!load_font_file(state.glyph_buffer)) {
        return false;
    }
    state.file_status = read_level_set(state.levels);
    hide_cursor();
    state.selected = 0;
    return true;
}
