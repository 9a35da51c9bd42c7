/*
 * Tries one step of a falling piece. The cells held now and the cells wanted are both worked out
 * from the tables, and move_piece tests every wanted cell before it draws, so a blocked piece
 * leaves grid and screen as they were. Falls, shifts and turns differ only in the wanted cells and
 * in whether the walls are tested; the bomb is sent to its own routines.
 */
#include "game/rules/pieces.h"

#include <algorithm>

#include "game/rules/bomb.h"
#include "game/rules/game_state.h"

namespace {

bool holds(const PieceCells& cells, const Cell& cell) { return std::find(cells.begin(), cells.end(), cell) != cells.end(); }

enum class ColumnTest : uint8_t { NONE = 0, WALLS = 1 };

// The cells that the old and the new place share hold the piece itself: they are neither examined
// nor redrawn.
MoveResult move_piece(GameState& gs, int player, uint8_t shape, const PieceCells& from, const PieceCells& to,
                      ColumnTest column_test)
{
    // The walls come before the grid because WellGrid::at does not check the column: for player 1,
    // column -1, row 5 would read byte 230, a cell in column 9 of the other well.
    if (column_test == ColumnTest::WALLS) {
        for (const Cell& cell : to) {
            if (cell.column < 0 || cell.column >= WELL_COLUMNS) {
                return MoveResult::MOVE_BLOCKED;
            }
        }
    }
    for (const Cell& cell : to) {
        if (!holds(from, cell) && is_occupied(gs.wells.at(player, cell.column, cell.row))) {
            return MoveResult::MOVE_BLOCKED;
        }
    }
    for (const Cell& cell : from) {
        if (!holds(to, cell)) {
            draw_cell(gs, player, cell.column, cell.row, 0);
        }
    }
    for (const Cell& cell : to) {
        if (!holds(from, cell)) {
            draw_cell(gs, player, cell.column, cell.row, SHAPE_COLOURS[shape]);
        }
    }
    return MoveResult::MOVE_DONE;
}

MoveResult shift_piece(GameState& gs, int player, int column, int row, uint8_t shape, uint8_t rotation, int step)
{
    if (shape == BOMB_SHAPE) {
        return bomb_shift(gs, player, column, row, step);
    }
    return move_piece(gs, player, shape, cells_at(shape, rotation, column, row),
                      cells_at(shape, rotation, column + step, row), ColumnTest::WALLS);
}

}  // namespace

MoveResult fall_piece(GameState& gs, int player, int column, int row, uint8_t shape, uint8_t rotation)
{
    if (shape == BOMB_SHAPE) {
        return bomb_fall(gs, player, column, row);
    }
    // No column test: the piece is already inside the walls, and the floor row ends every fall.
    return move_piece(gs, player, shape, cells_at(shape, rotation, column, row),
                      cells_at(shape, rotation, column, row + 1), ColumnTest::NONE);
}

MoveResult shift_piece_left(GameState& gs, int player, int column, int row, uint8_t shape, uint8_t rotation)
{
    return shift_piece(gs, player, column, row, shape, rotation, -1);
}

MoveResult shift_piece_right(GameState& gs, int player, int column, int row, uint8_t shape, uint8_t rotation)
{
    return shift_piece(gs, player, column, row, shape, rotation, +1);
}

MoveResult rotate_piece(GameState& gs, int player, int column, int row, uint8_t shape, uint8_t rotation)
{
    // Done without drawing: the bomb's row in ROTATION_STEPS keeps rotation and pivot, so
    // apply_rotation may follow as for other shapes.
    if (shape == BOMB_SHAPE) {
        return MoveResult::MOVE_DONE;
    }
    const RotationStep step = ROTATION_STEPS[shape][rotation];
    return move_piece(gs, player, shape, cells_at(shape, rotation, column, row),
                      cells_at(shape, step.next_rotation, column + step.column_shift, row + step.row_shift),
                      ColumnTest::WALLS);
}

void apply_rotation(GameState& gs, int player)
{
    // Read under the old rotation, the one rotate_piece tested, and copied before that rotation is
    // overwritten.
    const RotationStep step = ROTATION_STEPS[gs.shape[player]][gs.rotation[player]];
    gs.rotation[player] = step.next_rotation;
    gs.piece_column[player] = static_cast<int16_t>(gs.piece_column[player] + step.column_shift);
    gs.piece_row[player] = static_cast<int16_t>(gs.piece_row[player] + step.row_shift);
}
