#pragma once
#include <array>
#include <cstdint>

struct GameState;

inline constexpr int WELL_COLUMNS = 10;
inline constexpr int WELL_ROWS = 25;
inline constexpr int VISIBLE_ROWS = 24;
// An invisible row under each well, set non-empty at every level start, so that a falling piece
// stops on the floor by the same test that stops it on a square.
inline constexpr int FLOOR_ROW = 24;
inline constexpr uint8_t FLOOR_VALUE = 1;
// Rows 0..20 must be emptied to clear a well; the goal line lies under them.
inline constexpr int CLEAR_ZONE_ROWS = 21;
inline constexpr int PREVIEW_BOARD = 2;
inline constexpr int WELL_BYTES = WELL_COLUMNS * 2;   // the bytes of one screen line across a well

// Both wells, column by column: cell (player, column, row) is byte player x 250 + column x 25 + row.
struct WellGrid {
    std::array<uint8_t, 2 * WELL_COLUMNS * WELL_ROWS> cells{};

    uint8_t& at(int player, int column, int row) { return cells[index(player, column, row)]; }
    uint8_t at(int player, int column, int row) const { return cells[index(player, column, row)]; }
    static constexpr int index(int player, int column, int row)
    {
        return player * WELL_COLUMNS * WELL_ROWS + column * WELL_ROWS + row;
    }
};
static_assert(WellGrid::index(1, 0, 0) == 250 && WellGrid::index(0, 1, 0) == 25);

constexpr uint8_t is_occupied(uint8_t value) { return value != 0 ? 1 : 0; }

// Stores the value in the well (boards 0 and 1; board 2 is the next-piece box, which is only drawn)
// and draws it, so the grid and the screen never disagree. Columns outside 0..9 are ignored
// entirely; the row is taken as it comes.
void draw_cell(GameState& gs, int board, int column, int row, uint8_t value);
// The cell cleared and then given its value: how a square that replaces another is drawn, so that
// no colours mix inside it.
void redraw_cell(GameState& gs, int board, int column, int row, uint8_t value);
// The falling bomb is only ever drawn, never stored.
void draw_bomb(GameState& gs, int board, int column, int row);
// The dotted frame of one well, then both players' names centred under their wells.
void draw_well_frame(GameState& gs, int player);
