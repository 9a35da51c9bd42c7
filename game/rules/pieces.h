#pragma once
#include <cstdint>

#include "game/rules/piece_cells.h"
#include "game/rules/shapes.h"

struct GameState;

// The piece operations take the piece as the caller holds it in GameState and leave those fields
// alone: on MOVE_DONE the caller moves the pivot (or calls apply_rotation). The bomb (BOMB_SHAPE)
// follows its own rules and may set off a bonus square.
MoveResult fall_piece(GameState& gs, int player, int column, int row, uint8_t shape, uint8_t rotation);
MoveResult shift_piece_left(GameState& gs, int player, int column, int row, uint8_t shape, uint8_t rotation);
MoveResult shift_piece_right(GameState& gs, int player, int column, int row, uint8_t shape, uint8_t rotation);
MoveResult rotate_piece(GameState& gs, int player, int column, int row, uint8_t shape, uint8_t rotation);
// After a rotate_piece that returned MOVE_DONE: the new rotation and the pivot's shift.
void apply_rotation(GameState& gs, int player);
