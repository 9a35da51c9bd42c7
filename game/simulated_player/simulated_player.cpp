/*
 * Plays one player's side of the game by turning what the game state shows into keys going up and
 * down. Each call of keys_now first lets go of a key held long enough and credits the budget for
 * the ticks passed. If the view has changed and the piece stands where its pivot says, take_in
 * then compares it with the last look and plans anew where needed. Last, key_due names the next
 * key and pressed books it. Without habits the budget paces the keys; with habits due_tick_ does,
 * and the budget only feeds the planner's timing.
 */
#include "game/simulated_player/simulated_player.h"

#include <algorithm>
#include <cstdlib>

#include "game/rules/spawn.h"

namespace {

constexpr char SHAPE_LETTERS[] = "IOTJLZS*";

// A bomb has an entry square of its own, and its rotation is not compared.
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

// The plan's last key: the drop, or a bomb's step into a square.
bool ends_piece(const Plan& plan, int keys_done) { return keys_done == plan.rotations + std::abs(plan.shifts) + 1; }

// The keyboard repeats a held key 10.9 times a second, a key every 1.67 ticks: a person's taps come
// no quicker, and keys go down at ticks.
constexpr uint32_t FEWEST_TICKS_BETWEEN_KEYS = 2;
// Two ticks allow 2 * 10.9 = 21.8, enough to cover the 18.2065 ticks of a second; one tick would
// give 10.9 and fail.
static_assert(FEWEST_TICKS_BETWEEN_KEYS * 10.9 >= 18.2065);

}  // namespace

SimulatedPlayer::Sight SimulatedPlayer::look(const GameState& gs) const
{
    Sight sight;
    // The cells lie column after column, so one player's well is a single run starting at his
    // column 0, row 0.
    const auto first = gs.wells.cells.begin() + WellGrid::index(player_, 0, 0);
    std::copy(first, first + static_cast<std::ptrdiff_t>(sight.cells.size()), sight.cells.begin());
    sight.shape = gs.shape[player_];
    sight.column = gs.piece_column[player_];
    sight.row = gs.piece_row[player_];
    sight.rotation = gs.rotation[player_];
    sight.bombs = gs.bombs[player_];
    sight.fall_ticks = gs.fall_ticks[player_];
    sight.at_entry = at_entry(gs, player_);
    return sight;
}

// Compares in place, without building a Sight. at_entry is left out because it follows from shape,
// column, row and rotation, which are compared.
bool SimulatedPlayer::unchanged(const GameState& gs) const
{
    const auto first = gs.wells.cells.begin() + WellGrid::index(player_, 0, 0);
    return gs.shape[player_] == last_.shape && gs.piece_column[player_] == last_.column &&
           gs.piece_row[player_] == last_.row && gs.rotation[player_] == last_.rotation &&
           gs.bombs[player_] == last_.bombs && gs.fall_ticks[player_] == last_.fall_ticks &&
           std::equal(last_.cells.begin(), last_.cells.end(), first);
}

void SimulatedPlayer::take_in(const GameState& gs, const Sight& now, uint32_t tick)
{
    const ModelWell well = model_well(gs, player_);
    // The fall deadline is counted from this tick, so it must be noted before last_ is overwritten
    // below, even when no new plan follows.
    if (now.row != last_.row) {
        row_tick_ = tick;
    }
    // The piece moving by his keys or by its fall changes nothing else. A new piece enters where
    // the last one may still have stood, when that one went straight down.
    const bool changed = !seen_ || now.shape != last_.shape || now.bombs != last_.bombs ||
                         now.fall_ticks != last_.fall_ticks || well != last_well_;
    // Standing at the entry is not enough for a new piece: if the well changes under a piece that
    // has not moved yet, shape and bombs are the same and no ending key was pressed, so it is only
    // planned again.
    const bool piece_ended = !last_.at_entry || ending_key_ || now.shape != last_.shape || now.bombs != last_.bombs;
    const bool new_piece = !seen_ || (changed && now.at_entry && piece_ended);
    seen_ = true;
    last_ = now;
    last_well_ = well;
    // The plan and its count of keys stay as they are while the piece merely moves.
    if (!changed) {
        return;
    }
    if (new_piece) {
        piece_pace_ = habits_ ? habits_->pace_at(now.fall_ticks) : pace_;
        budget_ = reaction_budget(piece_pace_);
        row_tick_ = tick;
        ending_key_ = false;
        shapes_ += SHAPE_LETTERS[now.shape];
    }
    // With fall_ticks 5, a piece that reached its row in tick 100 has deadline 105 and falls in
    // tick 106.
    const PieceTiming timing{static_cast<int>(tick), static_cast<int>(row_tick_) + now.fall_ticks, now.fall_ticks,
                             budget_, piece_pace_};
    const bool bomb = now.shape == BOMB_SHAPE;
    const int misread = habits_ && new_piece && !bomb ? habits_->misread() : 0;
    plan_ = choose_plan(gs, player_, timing, knobs_, misread);
    // The new plan starts from where the piece stands now, so none of its keys is done yet.
    keys_done_ = 0;
    overshoot_decided_ = false;
    overshoot_keys_ = 0;
    // A new plan for the piece in play keeps the due time already running; only a new piece costs
    // reaction time again.
    if (habits_ && new_piece) {
        due_tick_ = tick + habits_->first_key_ticks(plan_, bomb, piece_pace_);
    }
}

uint16_t SimulatedPlayer::usage_of(PlanKey key) const
{
    // The order must match the values of PlanKey, which index it.
    const uint16_t usages[] = {0, keys_.rotate, keys_.left, keys_.right, keys_.down};
    return usages[static_cast<int>(key)];
}

PlanKey SimulatedPlayer::key_due(const GameState& gs)
{
    const PlanKey key = due_key(plan_, keys_done_, gs.piece_row[player_]);
    // A bomb is aimed, not stepped past its column.
    if (!habits_ || key != PlanKey::DROP || plan_.shifts == 0 || gs.shape[player_] == BOMB_SHAPE) {
        return key;
    }
    const int step = plan_.shifts < 0 ? -1 : 1;
    // Decided once per plan; otherwise the question would come up again after the step back, while
    // the drop is still due.
    if (!overshoot_decided_) {
        overshoot_decided_ = true;
        // The square beyond must be free: if the step too far were blocked, the step back would
        // leave the piece a column short.
        const PiecePlace beyond{gs.piece_column[player_] + step, gs.piece_row[player_], gs.rotation[player_]};
        if (habits_->overshoots() && piece_fits(model_well(gs, player_), gs.shape[player_], beyond)) {
            overshoot_keys_ = 2;
        }
    }
    if (overshoot_keys_ == 0) {
        return key;
    }
    // With shifts -3 the step is -1: two keys left gives LEFT, one left gives RIGHT, and at zero
    // the drop comes through.
    const int direction = overshoot_keys_ == 2 ? step : -step;
    return direction < 0 ? PlanKey::LEFT : PlanKey::RIGHT;
}

bool SimulatedPlayer::key_may_go_down(uint32_t tick) const
{
    // At 7 keys a second a tick brings 70, so a new piece starts at 182 - 6 * 70 = -238 and
    // affords its first key after 6 ticks.
    if (!habits_) {
        return held_ == 0 && budget_ >= KEY_COST;
    }
    return tick >= due_tick_ && (last_down_tick_ == 0 || tick >= last_down_tick_ + FEWEST_TICKS_BETWEEN_KEYS);
}

void SimulatedPlayer::pressed(uint32_t tick)
{
    budget_ = habits_ ? std::max(budget_ - KEY_COST, 0) : budget_ - KEY_COST;
    // The step too far and the step back are not in the plan, so keys_done_ must stand still for
    // them.
    if (overshoot_keys_ > 0) {
        --overshoot_keys_;
    } else {
        ++keys_done_;
        ending_key_ = ends_piece(plan_, keys_done_);
    }
    ++keys_pressed_;
    held_tick_ = tick;
    last_down_tick_ = tick;
    if (habits_) {
        hold_ticks_ = std::max(1, habits_->hold_ticks());
        // The gap runs from the due time, so fractions carry over: due at 10.4, pressed in tick
        // 11, a gap of 2.5 gives 12.9. A key long overdue counts from tick - 1, so that no burst
        // makes up for the wait.
        due_tick_ = std::max(due_tick_, static_cast<double>(tick) - 1) + habits_->gap_ticks(piece_pace_);
    }
}

std::vector<KeyPress> SimulatedPlayer::keys_now(const GameState& gs, uint32_t tick)
{
    std::vector<KeyPress> keys;
    if (held_ != 0 && tick >= held_tick_ + static_cast<uint32_t>(hold_ticks_)) {
        keys.push_back({held_, false});
        held_ = 0;
    }
    if (!seen_) {
        last_tick_ = tick;
    }
    // Ticks are credited one by one, since next_budget caps the sum at one key each time; a second
    // look in the same tick adds nothing.
    for (; last_tick_ < tick; ++last_tick_) {
        budget_ = next_budget(budget_, piece_pace_);
    }
    // Most looks find nothing moved; what he sees in the middle of a move makes sense a moment later.
    if (!seen_ || !unchanged(gs)) {
        // last_ stays untouched here, so the next look finds the change again. A key let go above
        // is still reported.
        if (!piece_in_place(gs, player_)) {
            return keys;
        }
        take_in(gs, look(gs), tick);
    }
    // Comes before key_due, which may settle the overshoot and so should run only when a key can
    // really be pressed.
    if (!key_may_go_down(tick)) {
        return keys;
    }
    const PlanKey key = key_due(gs);
    if (key == PlanKey::NONE) {
        return keys;
    }
    // A person's fingers roll: the key still down goes up as the next goes down.
    if (held_ != 0) {
        keys.push_back({held_, false});
    }
    pressed(tick);
    held_ = usage_of(key);
    keys.push_back({held_, true});
    return keys;
}
