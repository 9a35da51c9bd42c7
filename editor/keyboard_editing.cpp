/*
 * Handles one key per pass: the screen is redrawn, the key awaited, then the pen, the cursor or a
 * cell changes. The cursor position is local and starts at the top left in each call, while pen
 * and grid live in the state and outlast it. The cursor mark is only pixels, so it must be wiped
 * before the cursor moves.
 */
#include "editor/keyboard_editing.h"

#include <algorithm>
#include <array>

#include "common/glyph_text.h"
#include "common/screen.h"
#include "common/system_services.h"
#include "common/bios_keys.h"
#include "editor/editor_state.h"
#include "editor/grid_drawing.h"

namespace {

struct HelpLine {
    int y;
    const char* text;
};
constexpr int HELP_X = 400;
constexpr uint8_t HELP_COLOUR = 7;
constexpr std::array<HelpLine, 8> HELP_LINES = {{
    {168, " -"},
    {182, " +    - SELECT COLOR"},
    {196, "Enter - CHANGE SQUARE"},
    {210, "Esc   - QUIT"},
    {224, "Right - RIGHT"},
    {238, "Left  - LEFT"},
    {252, "Up    - UP"},
    {266, "Down  - DOWN"},
}};

// The pen runs 0..15, then 100..107, and round again; "indefinite" (108) is for the mouse only.
int8_t kept_in_cycle(int pen)
{
    if (pen < 0) {
        return 107;
    }
    if (pen > 107) {
        return 0;
    }
    // The pen moves one step at a time, so the gap is met only at its ends: 15 + 1 = 16 becomes
    // 100, and 100 - 1 = 99 becomes 15.
    if (pen == 16) {
        return 100;
    }
    if (pen == 99) {
        return 15;
    }
    return static_cast<int8_t>(pen);
}

struct Cursor {
    int column = 0;
    int row = 0;
};

// Arrows move the cursor; it stops at the well's edges.
Cursor moved(Cursor cursor, uint8_t scan)
{
    switch (scan) {
    case SCAN_UP:
        --cursor.row;
        break;
    case SCAN_DOWN:
        ++cursor.row;
        break;
    case SCAN_LEFT:
        --cursor.column;
        break;
    case SCAN_RIGHT:
        ++cursor.column;
        break;
    default:
        break;
    }
    // A step off the edge is undone here: column 0 - 1 = -1 becomes 0, and 9 + 1 = 10 becomes 9.
    return {std::clamp(cursor.column, 0, LEVEL_COLUMNS - 1), std::clamp(cursor.row, 0, LEVEL_ROWS - 1)};
}

}  // namespace

void edit_with_keyboard(EditorState& state)
{
    for (const HelpLine& line : HELP_LINES) {
        draw_text(state.glyph_buffer.data(), line.text, line.y * BYTES_PER_LINE + HELP_X / 8, HELP_COLOUR, 1);
    }
    Cursor cursor;
    for (;;) {
        draw_grid_and_pen(state);
        draw_cursor_mark(cursor.column, cursor.row);
        while (!key_available()) {
        }
        // Storing the cell's own value again wipes the mark without changing the grid, before Esc
        // can return or an arrow can move the cursor.
        redraw_cell(state.grid, cursor.column, cursor.row, state.grid.at(cursor.column, cursor.row));
        const uint16_t key = read_key();
        int pen = state.pen;
        switch (key_character(key)) {
        case CHAR_PLUS:
            ++pen;
            break;
        case CHAR_MINUS:
            --pen;
            break;
        case CHAR_ESC:
            return;
        case CHAR_ENTER:
            redraw_cell(state.grid, cursor.column, cursor.row, static_cast<uint8_t>(state.pen));
            break;
        case 0:
            cursor = moved(cursor, key_scan(key));
            break;
        default:
            break;
        }
        state.pen = kept_in_cycle(pen);
    }
}
