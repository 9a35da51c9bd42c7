/*
 * Keeps the well grid and the picture in step: draw_cell stores a value and draws it in one call,
 * and redraw_cell goes through it twice. The frame and the names are written straight to screen
 * memory and leave no trace in the grid.
 */
#include "game/rules/well_grid.h"

#include <algorithm>
#include <cstring>

#include "common/glyph_text.h"
#include "common/screen.h"
#include "common/well_cell.h"
#include "game/rules/game_state.h"

namespace {

constexpr int WELL_LINES = VISIBLE_ROWS * CELL_HEIGHT;   // 336
constexpr int BOTTOM_BAR_LINES = 7;
constexpr uint8_t FRAME_PLANES = 9;   // light blue on the odd pixels
constexpr uint8_t FRAME_DOTS = 0x55;
constexpr int NAME_LINE = WELL_LINES;
constexpr uint8_t NAME_COLOUR = 7;
constexpr int LONGEST_CENTRED_NAME = 12;
// The byte columns of the well centres: x 96 and x 544.
constexpr std::array<int, 2> NAME_CENTRES = {12, 68};

void dotted_byte(int32_t offset)
{
    // Zeroing all planes first turns the byte black; otherwise old bits in the planes outside
    // FRAME_PLANES would tint the dots and show between them.
    select_planes(ALL_PLANES);
    put_screen_byte(offset, 0);
    select_planes(FRAME_PLANES);
    put_screen_byte(offset, FRAME_DOTS);
}

void draw_name(GameState& gs, int player)
{
    // The record promises a zero after at most 13 characters; the copy keeps one without it from
    // running on.
    char name[sizeof(PlayerRecord::name) + 1] = {};
    std::memcpy(name, gs.players[player].name, sizeof(PlayerRecord::name));
    const int length = static_cast<int>(std::strlen(name));
    // Half the length is taken off the centre column: five letters for player 0 start at byte
    // column 12 - 2 = 10. A 13th letter does not move the start, which stays at column 6.
    const int centred = std::clamp(length, 1, LONGEST_CENTRED_NAME);
    const int32_t offset = NAME_LINE * BYTES_PER_LINE + NAME_CENTRES[player] - centred / 2;
    draw_text(gs.glyph_buffer.data(), name, offset, NAME_COLOUR, 1);
}

}  // namespace

void draw_cell(GameState& gs, int board, int column, int row, uint8_t value)
{
    // Without this, column -1 would land in a neighbouring column's bytes. The row has no such
    // guard, so callers keep it within 0..24.
    if (column < 0 || column >= WELL_COLUMNS) {
        return;
    }
    // The grid ends after two wells; board 2 would index from byte 500, just past it.
    if (board != PREVIEW_BOARD) {
        gs.wells.at(board, column, row) = value;
    }
    draw_cell_picture(gs.well_origin[board], column, row, value);
}

void redraw_cell(GameState& gs, int board, int column, int row, uint8_t value)
{
    draw_cell(gs, board, column, row, 0);
    draw_cell(gs, board, column, row, value);
}

void draw_bomb(GameState& gs, int board, int column, int row)
{
    draw_bomb_picture(gs.well_origin[board], column, row);
}

void draw_well_frame(GameState& gs, int player)
{
    const int32_t origin = gs.well_origin[player];
    for (int line = 0; line < WELL_LINES; ++line) {
        dotted_byte(origin - 1 + line * BYTES_PER_LINE);
        dotted_byte(origin + WELL_BYTES + line * BYTES_PER_LINE);
    }
    for (int line = WELL_LINES; line < WELL_LINES + BOTTOM_BAR_LINES; ++line) {
        // From -1 to WELL_BYTES inclusive, so the bar also closes the corners under both side
        // lines.
        for (int byte = -1; byte <= WELL_BYTES; ++byte) {
            dotted_byte(origin + byte + line * BYTES_PER_LINE);
        }
    }
    draw_name(gs, 0);
    draw_name(gs, 1);
}
