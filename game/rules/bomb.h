#pragma once
#include <cstdint>

#include "game/rules/shapes.h"

struct GameState;

// The bomb piece moves by these rules inside the piece operations. It is never stored in the well;
// whatever it runs into is destroyed, and a bonus square it destroys acts at once for its player.
MoveResult bomb_fall(GameState& gs, int player, int column, int row);
// step -1 for left, +1 for right.
MoveResult bomb_shift(GameState& gs, int player, int column, int row, int step);
// Clears the bomb's cell and the target, then sets off the target if it was a bonus square.
MoveResult bomb_hit(GameState& gs, int player, int column, int row, int target_column, int target_row);
