/*
 * Keeps, for both wells, a grid of square numbers that is moved in step with the cells, so a
 * strike can be credited to the square the level started with. start_tracking numbers the squares
 * and gives both wells the same grid; the other calls repeat on the grid what the game does to the
 * well. They depend on being called at the right moment: track_full_rows while the full rows still
 * stand, track_bomb_hit once the well has changed.
 */
#include "tools/levelplay/bonus_tracker.h"

#include <algorithm>

#include "common/level_record.h"
#include "game/rules/game_state.h"

namespace {

// Rows of one column lie next to each other, which lets remove_row shift a column as one
// contiguous range.
constexpr int cell(int column, int row) { return column * VISIBLE_ROWS + row; }

// A square whose cell now holds anything else was covered by horns or by the lottery.
void forget_replaced(BonusTracker& tracker, const GameState& gs)
{
    for (int player = 0; player < 2; ++player) {
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            for (int row = 0; row < VISIBLE_ROWS; ++row) {
                int16_t& square = tracker.squares[player][cell(column, row)];
                if (square != NO_SQUARE && gs.wells.at(player, column, row) != tracker.values[square]) {
                    square = NO_SQUARE;
                }
            }
        }
    }
}

// The rows above a removed row come down by one.
void remove_row(BonusTracker& tracker, int player, int removed_row)
{
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        auto first = tracker.squares[player].begin() + cell(column, 0);
        // For removed_row 3, rows 0..2 move to 1..3 and row 0 becomes empty. The ranges overlap
        // towards the end, so the copy has to run backward.
        std::copy_backward(first, first + removed_row, first + removed_row + 1);
        *first = NO_SQUARE;
    }
}

bool row_full(const GameState& gs, int player, int row)
{
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        if (gs.wells.at(player, column, row) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

void start_tracking(BonusTracker& tracker, const GameState& gs)
{
    tracker = {};
    // Zero is a valid square number, so the zeroed array must be filled with NO_SQUARE before
    // numbering.
    tracker.level_squares.fill(NO_SQUARE);
    for (int row = 0; row < VISIBLE_ROWS; ++row) {
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            const uint8_t value = gs.level_buffer[level_cell_index(well_row_of_record_row(row), column)];
            if (value >= BONUS_FIRST) {
                tracker.level_squares[cell(column, row)] = static_cast<int16_t>(tracker.values.size());
                tracker.values.push_back(value);
            }
        }
    }
    tracker.fires.assign(tracker.values.size(), 0);
    tracker.squares = {tracker.level_squares, tracker.level_squares};
}

void track_full_rows(BonusTracker& tracker, const GameState& gs, int player)
{
    // From the top down, so that each removal leaves the rows still to test where they were.
    for (int row = 0; row < VISIBLE_ROWS; ++row) {
        if (row_full(gs, player, row)) {
            remove_row(tracker, player, row);
        }
    }
}

void track_bomb_hit(BonusTracker& tracker, const GameState& gs, int player, uint8_t value, int column, int row)
{
    // An ordinary cell has no count to raise, but the grid is still brought into line with the
    // well.
    if (value < BONUS_FIRST) {
        forget_replaced(tracker, gs);
        return;
    }
    const int kind = value - BONUS_FIRST;
    ++tracker.kind_fires[kind];
    int16_t& square = tracker.squares[player][cell(column, row)];
    if (square != NO_SQUARE) {
        ++tracker.fires[square];
        // Cleared before any row moves or wells swap, since the reference stays on this position
        // and not on the square.
        square = NO_SQUARE;
    }
    if (value == BONUS_CUT_ROW) {
        remove_row(tracker, player, row);
    } else if (value == BONUS_BARTER) {
        std::swap(tracker.squares[0], tracker.squares[1]);
    }
    // This must come last: compared before the shift or swap above, squares that merely moved
    // would look replaced and be dropped.
    forget_replaced(tracker, gs);
}

// Squares set off earlier get their old numbers back, so later strikes add to the same counts.
void track_refill(BonusTracker& tracker, int player) { tracker.squares[player] = tracker.level_squares; }
