#pragma once
#include <array>
#include <cstdint>

#include "common/level_record.h"

// The level being edited, column by column (cell (c, r) is byte c * 24 + r), row 0 at the top.
struct EditGrid {
    std::array<uint8_t, LEVEL_COLUMNS * LEVEL_ROWS> cells{};

    uint8_t& at(int column, int row) { return cells[column * LEVEL_ROWS + row]; }
    uint8_t at(int column, int row) const { return cells[column * LEVEL_ROWS + row]; }
};

// The editor's board: cell (c, r) has its top-left pixel at (16 + 16c, 3 + 14r), so the level
// covers x 16..175 and y 3..338. The palette and the pen preview stand on the same board.
inline constexpr int32_t EDITOR_ORIGIN = 3 * 80 + 2;
inline constexpr int PALETTE_COLUMN = 12;
inline constexpr int PEN_PREVIEW_COLUMN = 14;
inline constexpr int PALETTE_ROWS = 25;

// A cell of the editor's board: for the level's columns 0..9 the value goes into the grid; then the
// cell is drawn as a well cell, 108 with its question mark.
void draw_cell(EditGrid& grid, int column, int row, uint8_t value);
// Cleared first, then the value: how every change of a cell is drawn.
void redraw_cell(EditGrid& grid, int column, int row, uint8_t value);
// The value of palette row 0..24: the sixteen colours, then the nine bonus squares 100..108.
constexpr uint8_t palette_value(int palette_row)
{
    return static_cast<uint8_t>(palette_row < 16 ? palette_row : palette_row + BONUS_CUT_ROW - 16);
}
void draw_palette(EditGrid& grid);
// The game's dotted light blue well frame at the editor's origin, without names.
void draw_editor_frame();
// White lines over the well: the top line of every row, the rightmost pixel of every column. The
// vertical lines are set bit by bit in each plane, so the cells under them keep their colours.
void draw_grid_lines();
// A white mark of 4 x 2 pixels in the middle of the cell; the next draw of the cell removes it.
void draw_cursor_mark(int column, int row);
