#pragma once
#include "tools/levelplay/piece_model.h"

struct GameState;

// A simulated player's choice of keys for his current piece, made from what the screen shows: both
// wells, both speeds, the bomb reserves and the next piece in the box. A shape goes where a board
// evaluation likes it best with the next piece placed well too; it is steered by turns and steps
// and dropped, never slid under an overhang. A bomb goes to the square whose loss, or whose bonus,
// helps most in the race against the neighbour: it is dropped down a column or stepped sideways
// into a square, and what a bonus would do is tried out by the game's own bonus rules on a copy of
// the game.
Plan choose_plan(const GameState& gs, int player, const PieceTiming& timing);

// How good a well looks to the player who has to clear it: higher is better.
double board_value(const ModelWell& well);
