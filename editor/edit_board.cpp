/*
 * Draws the editor's board into the planar screen and keeps the level grid in step with it. Cells
 * go through one function that stores the value and draws it; the palette uses the same path in a
 * column outside the level, so it leaves the grid alone. The frame, grid lines and cursor mark are
 * drawn directly and change no level data.
 */
#include "editor/edit_board.h"

#include "common/screen.h"
#include "common/well_cell.h"

namespace {

constexpr int FIRST_WELL_LINE = 3;
constexpr int LAST_WELL_LINE = FIRST_WELL_LINE + LEVEL_ROWS * CELL_HEIGHT - 1;   // 338
constexpr int LAST_FRAME_LINE = 345;
constexpr int FRAME_LEFT_BYTE = 1;
constexpr int FRAME_RIGHT_BYTE = 22;
constexpr uint8_t FRAME_PLANES = 9;   // planes 0 and 3: light blue
constexpr uint8_t FRAME_DOTS = 0x55;
constexpr int FIRST_GRID_BYTE = 2;
constexpr int LAST_GRID_BYTE = 21;
constexpr int CURSOR_MARK_LINE = 7;

void put_frame_byte(int line, int byte)
{
    // All planes are cleared first, because the second store reaches only planes 0 and 3 and would
    // leave old bits in planes 1 and 2.
    select_planes(ALL_PLANES);
    put_screen_byte(line * BYTES_PER_LINE + byte, 0);
    select_planes(FRAME_PLANES);
    put_screen_byte(line * BYTES_PER_LINE + byte, FRAME_DOTS);
}

// A cell is two bytes wide, so column 1 of row 1 lies at 242 + 1120 + 2 = 1364.
int32_t cell_offset(int column, int row) { return EDITOR_ORIGIN + row * CELL_ROW_BYTES + column * 2; }

}  // namespace

void draw_cell(EditGrid& grid, int column, int row, uint8_t value)
{
    // The palette and preview columns are drawn but not stored: column 12 would index byte 288 of
    // a 240-byte grid.
    if (column >= 0 && column < LEVEL_COLUMNS) {
        grid.at(column, row) = value;
    }
    draw_cell_picture(EDITOR_ORIGIN, column, row, value);
}

void redraw_cell(EditGrid& grid, int column, int row, uint8_t value)
{
    draw_cell(grid, column, row, 0);
    draw_cell(grid, column, row, value);
}

void draw_palette(EditGrid& grid)
{
    // The last row reaches below the screen's last line; those writes are dropped.
    for (int palette_row = 0; palette_row < PALETTE_ROWS; ++palette_row) {
        redraw_cell(grid, PALETTE_COLUMN, palette_row, palette_value(palette_row));
    }
}

void draw_editor_frame()
{
    for (int line = FIRST_WELL_LINE; line <= LAST_WELL_LINE; ++line) {
        put_frame_byte(line, FRAME_LEFT_BYTE);
        put_frame_byte(line, FRAME_RIGHT_BYTE);
    }
    for (int line = LAST_WELL_LINE + 1; line <= LAST_FRAME_LINE; ++line) {
        for (int byte = FRAME_LEFT_BYTE; byte <= FRAME_RIGHT_BYTE; ++byte) {
            put_frame_byte(line, byte);
        }
    }
}

void draw_grid_lines()
{
    select_planes(ALL_PLANES);
    for (int row = 0; row < LEVEL_ROWS; ++row) {
        const int line = FIRST_WELL_LINE + row * CELL_HEIGHT;
        for (int byte = FIRST_GRID_BYTE; byte <= LAST_GRID_BYTE; ++byte) {
            put_screen_byte(line * BYTES_PER_LINE + byte, 0xFF);
        }
    }
    // Write mode 0 stores whole bytes, so the one pixel is set by reading each plane's byte back.
    for (int plane = 0; plane < 4; ++plane) {
        select_read_plane(static_cast<uint8_t>(plane));
        select_planes(PLANE_MASKS[plane]);
        for (int column = 0; column < LEVEL_COLUMNS; ++column) {
            for (int line = FIRST_WELL_LINE; line <= LAST_WELL_LINE; ++line) {
                // The right byte of the cell, whose bit 0 is its last pixel: for column 0 that is
                // byte 3, pixel x = 31.
                const int32_t offset = line * BYTES_PER_LINE + 3 + 2 * column;
                put_screen_byte(offset, get_screen_byte(offset) | 0x01);
            }
        }
    }
}

void draw_cursor_mark(int column, int row)
{
    select_planes(ALL_PLANES);
    for (int line = CURSOR_MARK_LINE; line <= CURSOR_MARK_LINE + 1; ++line) {
        // The last two pixels of the left byte and the first two of the right make pixels 6 to 9
        // of the cell.
        put_screen_byte(cell_offset(column, row) + line * BYTES_PER_LINE, 0x03);
        put_screen_byte(cell_offset(column, row) + line * BYTES_PER_LINE + 1, 0xC0);
    }
}
