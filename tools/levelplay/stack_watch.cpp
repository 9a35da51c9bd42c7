#include "tools/levelplay/stack_watch.h"

#include <algorithm>

#include "common/well_cell.h"
#include "game/rules/game_state.h"

namespace {

constexpr int SHAPE_SQUARES = 4;
// New pieces appear in the top rows: a stack that reaches them has lost, however it stands.
constexpr int ENTRY_ROWS = 4;

}  // namespace

StackShape stack_shape(const ModelWell& well)
{
    StackShape shape;
    std::array<int, WELL_COLUMNS> heights{};
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        int top = 0;
        while (top < VISIBLE_ROWS && !model_occupied(well, column, top)) {
            ++top;
        }
        heights[static_cast<size_t>(column)] = VISIBLE_ROWS - top;
        for (int row = top; row < VISIBLE_ROWS; ++row) {
            const bool occupied = model_occupied(well, column, row);
            shape.holes += !occupied;
            shape.squares += occupied;
        }
    }
    shape.highest = *std::max_element(heights.begin(), heights.end());
    // The neighbour's horns wall both outer columns in, and cut rows and landings leave the walls
    // ragged: a tower is told among the inner columns. The lottery drops bonus squares in mid-air:
    // a tower is of pieces and the level's squares.
    std::array<int, WELL_COLUMNS - 2> inner{};
    for (int column = 1; column < WELL_COLUMNS - 1; ++column) {
        int top = 0;
        while (top < VISIBLE_ROWS &&
               (!model_occupied(well, column, top) || well[model_index(column, top)] >= BONUS_FIRST)) {
            ++top;
        }
        inner[static_cast<size_t>(column - 1)] = VISIBLE_ROWS - top;
    }
    std::sort(inner.begin(), inner.end());
    shape.inner_highest = inner.back();
    shape.tower = inner.back() - inner[(inner.size() - 1) / 2];
    return shape;
}

void watch_stack(StackWatch& watch, const GameState& gs, int pieces)
{
    if (pieces == watch.pieces) {
        return;
    }
    const ModelWell well = model_well(gs, watch.player);
    const StackShape now = stack_shape(well);
    if (watch.started) {
        const StackShape before = stack_shape(watch.well);
        // A shape that landed brought four squares; each row it removed took ten.
        const int lost = before.squares + SHAPE_SQUARES - now.squares;
        if (watch.shape && lost > 0 && lost % WELL_COLUMNS == 0) {
            watch.rows_removed += lost / WELL_COLUMNS;
        }
        watch.holes_made += std::max(0, now.holes - before.holes);
    }
    watch.started = true;
    watch.pieces = pieces;
    watch.well = well;
    watch.shape = gs.shape[watch.player] != BOMB_SHAPE;
    watch.height_sum += now.highest;
    if (now.highest < VISIBLE_ROWS - ENTRY_ROWS) {
        watch.tallest_tower = std::max(watch.tallest_tower, now.tower);
    } else if (now.inner_highest >= VISIBLE_ROWS - ENTRY_ROWS && now.tower > MOST_TOWER_ROWS) {
        ++watch.ceiling_towers;
    }
}
