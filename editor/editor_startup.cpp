/*
 * Loads the font and the level set into an EditorState; start_editor stops before it reads any
 * levels when the font fails to load.
 */
#include "editor/editor_startup.h"

#include "common/font_file.h"
#include "common/text_cells.h"
#include "common/video_services.h"
#include "editor/editor_state.h"

bool load_editor_font(EditorState& state) { return load_font_file(state.glyph_buffer); }

void open_level_set(EditorState& state)
{
    state.file_status = read_level_set(state.levels);
    hide_cursor();
    state.selected = 0;
}

bool start_editor(EditorState& state)
{
    if (!load_editor_font(state)) {
        return false;
    }
    open_level_set(state);
    return true;
}
