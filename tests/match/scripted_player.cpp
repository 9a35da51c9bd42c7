/*
 * Turns the game state into a queue of key taps for each player. On each call, watch either taps
 * the front key of a player's queue or, when the queue is empty and the piece still stands at its
 * entry place, has plan fill it again. A next-tick number per player spaces out both taps and
 * plans. The game state is only read here, so the player acts on the match solely through the
 * backend's keys.
 */
#include "scripted_player.h"

#include "game/rules/pieces.h"
#include "game/rules/spawn.h"
#include "game/rules/well_grid.h"

namespace {

bool at_entry(const GameState& gs, int player)
{
    const uint8_t shape = gs.shape[player];
    if (shape == BOMB_SHAPE) {
        return gs.piece_column[player] == BOMB_ENTRY_COLUMN && gs.piece_row[player] == BOMB_ENTRY_ROW;
    }
    const SpawnPlace& place = SPAWN_TABLE[shape];
    return gs.piece_column[player] == place.column && gs.piece_row[player] == place.row &&
           gs.rotation[player] == place.rotation;
}

bool own_cell(const ShapeCells& cells, int pivot_column, int pivot_row, int column, int row)
{
    for (const CellOffset& offset : cells) {
        if (pivot_column + offset.column == column && pivot_row + offset.row == row) {
            return true;
        }
    }
    return false;
}

// Whether the piece fits with its pivot at (column, row), its own squares in the well aside.
bool fits(const GameState& gs, int player, const ShapeCells& cells, int column, int row)
{
    const int own_column = gs.piece_column[player];
    const int own_row = gs.piece_row[player];
    for (const CellOffset& offset : cells) {
        const int c = column + offset.column;
        const int r = row + offset.row;
        // Checked before the well is read, so at() is not asked for a cell outside it. This is
        // also what stops a falling piece at the floor.
        if (c < 0 || c >= WELL_COLUMNS || r < 0 || r >= WELL_ROWS) {
            return false;
        }
        // The falling piece's squares are already in the well. Without this exception a move by
        // one column or row would collide with the piece itself.
        if (gs.wells.at(player, c, r) != 0 && !own_cell(cells, own_column, own_row, c, r)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void ScriptedPlayer::plan(int player)
{
    const Keys& keys = keys_[player];
    if (gs_.shape[player] == BOMB_SHAPE) {
        pending_[player].push_back(keys.down);
        return;
    }
    const ShapeCells& cells = SHAPE_CELLS[gs_.shape[player]][gs_.rotation[player]];
    const int column = gs_.piece_column[player];
    const int row = gs_.piece_row[player];
    // If no column passes the checks, the piece's own column stands and only the down key is
    // queued.
    int best_column = column;
    int best_row = -1;
    // Nearer columns first, so that of two equally low places the one with fewer moves wins.
    for (int distance = 0; distance < WELL_COLUMNS; ++distance) {
        // From column 4, distance 1 tries 3 and then 5; if both land at row 18, column 3 is kept,
        // as a later one must land strictly lower.
        for (int target : {column - distance, column + distance}) {
            bool reachable = true;
            // The sideways taps come before the drop, so each column on the way must be free at
            // the present row.
            for (int c = column; c != target && reachable; c += target > column ? 1 : -1) {
                reachable = fits(gs_, player, cells, c + (target > column ? 1 : -1), row);
            }
            if (!reachable || !fits(gs_, player, cells, target, row)) {
                continue;
            }
            int landing = row;
            while (fits(gs_, player, cells, target, landing + 1)) {
                ++landing;
            }
            if (landing > best_row) {
                best_row = landing;
                best_column = target;
            }
        }
    }
    // One tap for each column: from 4 to 6 the queue becomes right, right, down.
    for (int c = column; c != best_column; c += best_column > column ? 1 : -1) {
        pending_[player].push_back(best_column > column ? keys.right : keys.left);
    }
    pending_[player].push_back(keys.down);
}

void ScriptedPlayer::watch(HeadlessBackend& backend)
{
    const uint32_t now = backend.ticks();
    for (int player = 0; player < 2; ++player) {
        if (pending_[player].empty()) {
            const bool slots_empty = gs_.key_slot_1 == 0 && gs_.key_slot_2 == 0 && gs_.key_slot_3 == 0;
            // A piece that has left its entry place is not planned again, even when its queue has
            // run empty.
            if (now >= next_key_tick_[player] && slots_empty && at_entry(gs_, player)) {
                plan(player);
            }
            continue;
        }
        // With three keys queued and the first tapped at tick 10, the others follow at 12 and 14
        // at the earliest, and the next plan at 16.
        if (now >= next_key_tick_[player]) {
            backend.key_tap(now, pending_[player].front());
            pending_[player].pop_front();
            ++keys_pressed_;
            // The next key, or the next plan, waits for the tick after this key's release.
            next_key_tick_[player] = now + 2;
        }
    }
}
