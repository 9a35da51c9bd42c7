/*
 * Plays a piece forward on a copy of a well, so that a plan of keys can be tried without touching
 * the game state. model_well takes the copy and lifts the current shape out of it, then play_plan
 * runs tick by tick, asking due_key for the next key and moving the piece through key_ends_piece
 * and falls. The well passed to play_plan stays as it was: the result tells only where the piece
 * ended, and place_shape followed by remove_model_rows turns that into the well after the landing.
 */
#include "game/simulated_player/piece_model.h"

#include <cstdlib>

#include "game/rules/game_state.h"
#include "game/rules/shapes.h"

namespace {

constexpr int BOTTOM_ROW = VISIBLE_ROWS - 1;
// Past this a plan counts as lost: even at the slowest speed a piece reaches the floor sooner.
constexpr int MOST_TICKS = 2000;

bool row_full(const ModelWell& well, int row)
{
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        if (!model_occupied(well, column, row)) {
            return false;
        }
    }
    return true;
}

// One row down: false when a shape came to rest, or a bomb struck a square or left the well.
bool falls(const ModelWell& well, uint8_t shape, PiecePlace& at, ModelLanding& landing)
{
    // A shape is stopped by the floor row's non-empty cells through piece_fits. The bomb tests the
    // bottom row first, since otherwise it would take the floor for a struck square and report a
    // hit.
    if (shape != BOMB_SHAPE) {
        if (!piece_fits(well, shape, {at.column, at.row + 1, at.rotation})) {
            return false;
        }
    } else if (at.row == BOTTOM_ROW) {
        return false;
    } else if (model_occupied(well, at.column, at.row + 1)) {
        landing.hit = true;
        landing.target_column = at.column;
        landing.target_row = at.row + 1;
        return false;
    }
    ++at.row;
    return true;
}

// One key pressed: true when it ended the piece (the drop, a bomb stepping into a square). A
// blocked turn or step changes nothing; the bomb does not turn.
bool key_ends_piece(const ModelWell& well, uint8_t shape, PiecePlace& at, PlanKey key, ModelLanding& landing)
{
    if (key == PlanKey::DROP) {
        while (falls(well, shape, at, landing)) {
        }
        return true;
    }
    PiecePlace to = at;
    if (key == PlanKey::ROTATE) {
        if (shape == BOMB_SHAPE) {
            return false;
        }
        const RotationStep step = ROTATION_STEPS[shape][at.rotation];
        // The pivot moves with the turn: a T at (4, 2) in rotation 0 goes to (3, 3) in rotation 3,
        // and its middle square stays at (4, 3).
        to = {at.column + step.column_shift, at.row + step.row_shift, step.next_rotation};
    } else {
        to.column += key == PlanKey::LEFT ? -1 : 1;
    }
    if (shape != BOMB_SHAPE) {
        if (piece_fits(well, shape, to)) {
            at = to;
        }
        return false;
    }
    if (to.column < 0 || to.column >= WELL_COLUMNS) {
        return false;
    }
    // The bomb stays beside the square it strikes; only the target fields name that square.
    if (model_occupied(well, to.column, to.row)) {
        landing.hit = true;
        landing.target_column = to.column;
        landing.target_row = to.row;
        return true;
    }
    at = to;
    return false;
}

}  // namespace

ModelWell model_well(const GameState& gs, int player)
{
    ModelWell well{};
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        for (int row = 0; row < WELL_ROWS; ++row) {
            well[model_index(column, row)] = gs.wells.at(player, column, row);
        }
    }
    const uint8_t shape = gs.shape[player];
    // The shape's own squares are stored in the well and would block its every move, so they are
    // emptied in the copy. Nothing is bounds-checked here, so the piece must really stand where
    // the state says. The bomb is never stored and leaves nothing to empty.
    if (shape != BOMB_SHAPE) {
        for (const CellOffset& offset : SHAPE_CELLS[shape][gs.rotation[player]]) {
            well[model_index(gs.piece_column[player] + offset.column, gs.piece_row[player] + offset.row)] = 0;
        }
    }
    return well;
}

bool piece_in_place(const GameState& gs, int player)
{
    const uint8_t shape = gs.shape[player];
    if (shape == BOMB_SHAPE) {
        return true;
    }
    for (const CellOffset& offset : SHAPE_CELLS[shape][gs.rotation[player]]) {
        const int column = gs.piece_column[player] + offset.column;
        const int row = gs.piece_row[player] + offset.row;
        // The bounds come first because the grid read does not check them. The floor row passes
        // them, but its value 1 is no shape's colour, so it cannot match.
        if (column < 0 || column >= WELL_COLUMNS || row < 0 || row >= WELL_ROWS ||
            gs.wells.at(player, column, row) != SHAPE_COLOURS[shape]) {
            return false;
        }
    }
    return true;
}

// With one turn and shifts of -2, keys 0 to 3 are a turn, two steps left, then the drop or the
// side step; after that no key is due.
PlanKey due_key(const Plan& plan, int keys_done, int piece_row)
{
    const int turns_and_steps = plan.rotations + std::abs(plan.shifts);
    if (keys_done < plan.rotations) {
        return PlanKey::ROTATE;
    }
    if (keys_done < turns_and_steps) {
        return plan.shifts < 0 ? PlanKey::LEFT : PlanKey::RIGHT;
    }
    if (keys_done > turns_and_steps) {
        return PlanKey::NONE;
    }
    if (plan.side_step == 0) {
        return PlanKey::DROP;
    }
    // The count of keys stands still while the piece is on another row, so the side step stays due
    // until its row comes.
    if (piece_row != plan.side_row) {
        return PlanKey::NONE;
    }
    return plan.side_step < 0 ? PlanKey::LEFT : PlanKey::RIGHT;
}

bool piece_fits(const ModelWell& well, uint8_t shape, PiecePlace place)
{
    for (const CellOffset& offset : SHAPE_CELLS[shape][place.rotation]) {
        const int column = place.column + offset.column;
        const int row = place.row + offset.row;
        if (column < 0 || column >= WELL_COLUMNS || row < 0 || row >= WELL_ROWS || model_occupied(well, column, row)) {
            return false;
        }
    }
    return true;
}

ModelLanding play_plan(const ModelWell& well, uint8_t shape, PiecePlace from, const Plan& plan, PieceTiming timing)
{
    ModelLanding landing;
    landing.place = from;
    int keys_done = 0;
    int budget = timing.key_budget;
    int deadline = timing.deadline;
    // A key pressed in the tick the piece is due to fall reaches the play loop as it makes the
    // timed fall step, and is acted on after it.
    for (int tick = timing.now; tick < timing.now + MOST_TICKS; ++tick) {
        landing.ticks = tick - timing.now;
        if (tick > timing.now) {
            // The starting budget already covers the first tick, so it grows only from the second.
            budget = next_budget(budget, timing.pace);
        }
        if (tick > deadline) {
            // With fall_ticks 3, a fall in tick 10 sets the deadline to 13 and the next comes in
            // tick 14: one row every fall_ticks + 1 ticks.
            deadline = tick + timing.fall_ticks;
            if (!falls(well, shape, landing.place, landing)) {
                landing.valid = true;
                return landing;
            }
        }
        // Each pass of the poll acts on one key, and a tick holds many passes.
        for (PlanKey key = PlanKey::NONE;
             budget >= KEY_COST && (key = due_key(plan, keys_done, landing.place.row)) != PlanKey::NONE;) {
            budget -= KEY_COST;
            // A blocked key counts as well, so the plan goes on from wherever the piece really is.
            ++keys_done;
            if (key_ends_piece(well, shape, landing.place, key, landing)) {
                landing.valid = true;
                return landing;
            }
        }
    }
    return landing;
}

// The place must already fit, as no bounds are tested.
void place_shape(ModelWell& well, uint8_t shape, PiecePlace place)
{
    for (const CellOffset& offset : SHAPE_CELLS[shape][place.rotation]) {
        well[model_index(place.column + offset.column, place.row + offset.row)] = SHAPE_COLOURS[shape];
    }
}

int remove_model_rows(ModelWell& well)
{
    int removed = 0;
    for (int row = BOTTOM_ROW; row >= 0; --row) {
        // The same row is tested again because the row above has just come down into it: with rows
        // 22 and 23 full, both go at row 23. Row 0 is emptied each time, so the loop ends.
        while (row_full(well, row)) {
            for (int column = 0; column < WELL_COLUMNS; ++column) {
                // Copying runs from the bottom up, so each square is read before it is
                // overwritten.
                for (int r = row; r > 0; --r) {
                    well[model_index(column, r)] = well[model_index(column, r - 1)];
                }
                well[model_index(column, 0)] = 0;
            }
            ++removed;
        }
    }
    return removed;
}
