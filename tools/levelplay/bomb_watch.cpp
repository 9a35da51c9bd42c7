/*
 * Infers bomb strikes by comparing two snapshots of both wells. watch_bombs lists the level's
 * squares on its first call, then takes a new Sight when something has changed and both pieces are
 * in place. For each player whose piece in the previous Sight was a bomb, tally_strike goes
 * through the cells in its reach and counts the first one that went_off accepts. The previous
 * Sight is replaced only after both tallies, because they read it as the state before the strike.
 */
#include "tools/levelplay/bomb_watch.h"

#include "common/level_record.h"
#include "game/rules/game_state.h"

namespace {

constexpr int BOTTOM_ROW = VISIBLE_ROWS - 1;

bool is_bonus(uint8_t value) { return value >= BONUS_FIRST && value < BONUS_FIRST + BONUS_KIND_COUNT; }

BombWatch::Sight look(const GameState& gs)
{
    BombWatch::Sight sight;
    for (int player = 0; player < 2; ++player) {
        sight.wells[player] = model_well(gs, player);
        sight.bomb[player] = gs.shape[player] == BOMB_SHAPE;
        sight.column[player] = gs.piece_column[player];
        sight.row[player] = gs.piece_row[player];
    }
    return sight;
}

// Whether the square at the cell of the player's well went off: it is gone from his well, or, for a
// barter, his well with it gone now stands in his neighbour's place.
bool went_off(const BombWatch::Sight& before, const BombWatch::Sight& after, int player, int column, int row)
{
    const int neighbour = 1 - player;
    const int cell = model_index(column, row);
    const uint8_t value = before.wells[player][cell];
    // A barter moves the struck well to the other side, so the player's own cell proves nothing.
    // The whole well, less this square, has to turn up opposite.
    if (value == BONUS_BARTER) {
        ModelWell struck = before.wells[player];
        struck[cell] = 0;
        return after.wells[neighbour] == struck;
    }
    // A swap of the wells changes this cell without a strike on it. If both wells were equal
    // beforehand a swap could not be told apart, so only differing wells count as exchanged.
    const bool exchanged = before.wells[player] != before.wells[neighbour] &&
                           after.wells[player] == before.wells[neighbour];
    return after.wells[player][cell] != value && !exchanged;
}

// The squares a bomb at the place can strike next: the first below it, and those beside it.
void tally_strike(BombWatch& watch, const BombWatch::Sight& after, int player)
{
    const BombWatch::Sight& before = watch.last;
    const ModelWell& well = before.wells[player];
    const int column = before.column[player];
    const int row = before.row[player];
    // In a column with nothing under the bomb the scan ends at BOTTOM_ROW + 1, which the range
    // test below rejects.
    int below = row + 1;
    while (below <= BOTTOM_ROW && !model_occupied(well, column, below)) {
        ++below;
    }
    const std::array<std::array<int, 2>, 3> targets = {{{column, below}, {column - 1, row}, {column + 1, row}}};
    for (const auto& [c, r] : targets) {
        if (c < 0 || c >= WELL_COLUMNS || r > BOTTOM_ROW || !is_bonus(well[model_index(c, r)]) ||
            !went_off(before, after, player, c, r)) {
            continue;
        }
        const uint8_t value = well[model_index(c, r)];
        ++watch.kind_fires[value - BONUS_FIRST];
        for (size_t square = 0; square < watch.squares.size(); ++square) {
            // The row is left out of the match because squares come down as rows are removed,
            // while column and value stay the same.
            if (watch.squares[square] == std::array<int, 2>{c, value}) {
                ++watch.fires[square];
                break;
            }
        }
        // One bomb accounts for at most one square per comparison, the cell below taking
        // precedence over those beside it.
        return;
    }
}

void start_watching(BombWatch& watch, const GameState& gs)
{
    for (int row = 0; row < LEVEL_ROWS; ++row) {
        for (int column = 0; column < LEVEL_COLUMNS; ++column) {
            const uint8_t value = gs.level_buffer[level_cell_index(well_row_of_record_row(row), column)];
            if (value >= BONUS_FIRST) {
                watch.squares.push_back({column, value});
            }
        }
    }
    watch.fires.assign(watch.squares.size(), 0);
}

}  // namespace

void watch_bombs(BombWatch& watch, const GameState& gs)
{
    if (!watch.started) {
        start_watching(watch, gs);
        watch.started = true;
    }
    // Most looks find nothing moved.
    const std::array<int, 6> pieces = {gs.shape[0], gs.piece_column[0], gs.piece_row[0],
                                       gs.shape[1], gs.piece_column[1], gs.piece_row[1]};
    if (watch.seen && pieces == watch.last_pieces && gs.wells.cells == watch.last_cells) {
        return;
    }
    // Returning without touching watch.last makes the next comparison reach back to the last look
    // that had both pieces in place.
    if (!piece_in_place(gs, 0) || !piece_in_place(gs, 1)) {
        return;
    }
    const BombWatch::Sight now = look(gs);
    // Until a first Sight has been stored there is nothing to compare with, so that look only
    // records.
    for (int player = 0; player < 2 && watch.seen; ++player) {
        if (watch.last.bomb[player]) {
            tally_strike(watch, now, player);
        }
    }
    watch.seen = true;
    watch.last = now;
    watch.last_cells = gs.wells.cells;
    watch.last_pieces = pieces;
}
