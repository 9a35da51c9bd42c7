#include "editor/editor_startup.h"

#include <cstdio>

#include "common/data_file.h"
#include "common/system_services.h"
#include "common/text_cells.h"
#include "common/video_services.h"
#include "editor/editor_state.h"

bool start_editor(EditorState& state)
{
    std::FILE* font_file = open_data_file("font.dat", "rb");
    if (font_file == nullptr) {
        print_line("Can't open file font.dat");
        return false;
    }
    // A short font.dat leaves the rest of the glyphs blank; nothing is reported.
    [[maybe_unused]] const size_t font_bytes = std::fread(state.glyph_buffer.data(), 1, state.glyph_buffer.size(), font_file);
    std::fclose(font_file);
    state.file_status = read_level_set(state.levels);
    hide_cursor();
    state.selected = 0;
    return true;
}
