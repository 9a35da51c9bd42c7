#pragma once
#include <cstdint>

struct GameState;

inline constexpr int RESERVE_CELLS = 5;

// The player's bombs after the one in play, up to five, in the reserve cells: the left player's
// fill from the left, the right player's from the right; the other cells are black.
void draw_bomb_reserve(GameState& gs, int player);
// One cell of the screen grid: the bomb when value >= 1 (yellow on black), else a black cell.
void draw_reserve_cell(int grid_row, int grid_column, int value);
// The white line under the clear zone; moving pieces paint over it, so the play loop redraws it.
void draw_goal_line(GameState& gs, int player);
// A green dot in the last pixel column of well columns 0..8 on every seventh line of both wells.
void draw_sight(GameState& gs);
