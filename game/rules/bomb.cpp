/*
 * Moves a bomb one cell down or sideways in a player's well, or sets it off against what is in the
 * way. bomb_fall and bomb_shift deal with the well's edges and leave the rest to bomb_move, which
 * redraws the bomb in a free cell or passes an occupied one to bomb_hit. After MOVE_BLOCKED the
 * bomb is gone; after MOVE_AT_WALL it is still where it was.
 */
#include "game/rules/bomb.h"

#include "common/well_cell.h"
#include "game/rules/bonus.h"
#include "game/rules/game_state.h"

namespace {

constexpr int BOTTOM_ROW = VISIBLE_ROWS - 1;

MoveResult bomb_move(GameState& gs, int player, int column, int row, int to_column, int to_row)
{
    if (is_occupied(gs.wells.at(player, to_column, to_row))) {
        return bomb_hit(gs, player, column, row, to_column, to_row);
    }
    draw_cell(gs, player, column, row, 0);
    draw_bomb(gs, player, to_column, to_row);
    return MoveResult::MOVE_DONE;
}

}  // namespace

MoveResult bomb_fall(GameState& gs, int player, int column, int row)
{
    // A bomb on the bottom row leaves the well: it never reaches the floor.
    if (row == BOTTOM_ROW) {
        draw_cell(gs, player, column, BOTTOM_ROW, 0);
        return MoveResult::MOVE_BLOCKED;
    }
    return bomb_move(gs, player, column, row, column, row + 1);
}

MoveResult bomb_shift(GameState& gs, int player, int column, int row, int step)
{
    const int to_column = column + step;
    // Tested before bomb_move looks at the cell, which would otherwise be outside the well.
    if (to_column < 0 || to_column >= WELL_COLUMNS) {
        return MoveResult::MOVE_AT_WALL;
    }
    return bomb_move(gs, player, column, row, to_column, row);
}

MoveResult bomb_hit(GameState& gs, int player, int column, int row, int target_column, int target_row)
{
    // Taken before the target is cleared, since it chooses the bonus: BONUS_FIRST + 2 fires bonus
    // 2.
    const uint8_t value = gs.wells.at(player, target_column, target_row);
    draw_cell(gs, player, column, row, 0);
    draw_cell(gs, player, target_column, target_row, 0);
    fire_bonus(gs, player, value - BONUS_FIRST, target_row);
    return MoveResult::MOVE_BLOCKED;
}
