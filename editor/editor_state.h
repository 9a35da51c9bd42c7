#pragma once
#include <array>
#include <cstdint>

#include "common/glyph_text.h"
#include "editor/edit_board.h"
#include "editor/level_set.h"

// Everything the level editor keeps for its whole run.
struct EditorState {
    std::array<uint8_t, FONT_FILE_SIZE> glyph_buffer{};
    LevelSet levels;
    LevelFileStatus file_status = LevelFileStatus::MISSING;
    bool save_failed = false;
    int selected = 0;   // the highlighted menu item
    EditGrid grid;
    int8_t pen = 0;     // what a click or Enter puts into a cell
};
