#include "game/rules/indicators.h"

#include <array>

#include "common/screen.h"
#include "common/well_cell.h"
#include "game/rules/game_state.h"

namespace {

constexpr int RESERVE_GRID_ROW = 4;                              // y 56..69
constexpr std::array<int, 2> RESERVE_FIRST_COLUMNS = {13, 26};   // x 208 and x 416
constexpr std::array<int, 2> RESERVE_COLUMN_STEPS = {+1, -1};

constexpr std::array<int, 2> GOAL_LINES = {293, 294};

constexpr int SIGHT_BOUNDARIES = 9;   // the right edge of column 9 is the frame's
constexpr int SIGHT_LINE_STEP = 7;
constexpr int SIGHT_LINES = 48;       // lines 0, 7, ..., 329
constexpr uint8_t SIGHT_PLANE = 1;

}  // namespace

void draw_bomb_reserve(GameState& gs, int player)
{
    for (int i = 0; i < RESERVE_CELLS; ++i) {
        draw_reserve_cell(RESERVE_GRID_ROW, RESERVE_FIRST_COLUMNS[player] + RESERVE_COLUMN_STEPS[player] * i,
                          gs.bombs[player] - 1 - i);
    }
}

// A cell of the screen grid, drawn as a well cell whose board starts at the screen's first byte:
// the bomb as it falls, or a black cell.
void draw_reserve_cell(int grid_row, int grid_column, int value)
{
    constexpr int32_t SCREEN_GRID_ORIGIN = 0;
    if (value >= 1) {
        draw_bomb_picture(SCREEN_GRID_ORIGIN, grid_column, grid_row);
    } else {
        draw_cell_picture(SCREEN_GRID_ORIGIN, grid_column, grid_row, 0);
    }
}

void draw_goal_line(GameState& gs, int player)
{
    select_planes(ALL_PLANES);
    for (const int line : GOAL_LINES) {
        for (int byte = 0; byte < WELL_BYTES; ++byte) {
            put_screen_byte(gs.well_origin[player] + line * BYTES_PER_LINE + byte, 0xFF);
        }
    }
}

void draw_sight(GameState& gs)
{
    // Only plane 1 of the last pixel changes: black turns green, and every other colour keeps its
    // other planes.
    for (int player = 0; player < 2; ++player) {
        for (int boundary = 0; boundary < SIGHT_BOUNDARIES; ++boundary) {
            for (int i = 0; i < SIGHT_LINES; ++i) {
                const int32_t offset = gs.well_origin[player] + 2 * boundary + 1 + i * SIGHT_LINE_STEP * BYTES_PER_LINE;
                select_read_plane(SIGHT_PLANE);
                const uint8_t byte = static_cast<uint8_t>(get_screen_byte(offset) | 1);
                select_planes(PLANE_MASKS[SIGHT_PLANE]);
                put_screen_byte(offset, byte);
            }
        }
    }
}
