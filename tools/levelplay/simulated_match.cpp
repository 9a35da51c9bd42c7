/*
 * Plays one level between two simulated players, tick by tick, until a well is cleared, a player
 * tops out or the time is up. play_level sets up a Match and calls tick(), which updates the key
 * budgets, lets both players press the keys of their plans and then applies the timed falls. A
 * piece that comes to rest, or a bomb that strikes, goes through land(), which may set outcome. A
 * set outcome stops the play, and needs_plan tells keys_of that the plan no longer fits the game.
 */
#include "tools/levelplay/simulated_match.h"

#include <memory>

#include "game/match/match_state.h"
#include "game/rules/bomb.h"
#include "game/rules/game_state.h"
#include "game/rules/landing.h"
#include "game/rules/level_loader.h"
#include "game/rules/pieces.h"
#include "game/rules/random.h"
#include "game/rules/spawn.h"
#include "tools/levelplay/bonus_tracker.h"
#include "tools/levelplay/key_rate.h"
#include "tools/levelplay/simulated_player.h"

namespace {

constexpr char SHAPE_LETTERS[] = "IOTJLZS*";
constexpr int BOTTOM_ROW = VISIBLE_ROWS - 1;

// One player's typing: keys_done is how far into plan he has come, and key_budget is updated each
// tick and pays KEY_COST a key.
struct SimulatedPlayer {
    Plan plan;
    int keys_done = 0;
    int key_budget = REACTION_BUDGET;
    bool needs_plan = true;
    int pieces = 0;
    std::string shapes;
};

// The match of one level: the game state, the play loop's deadlines and outcome, both players.
struct Match {
    GameState gs;
    std::array<int, 2> fall_deadline{};
    uint8_t outcome = OUTCOME_NONE;
    int now = 0;
    std::array<SimulatedPlayer, 2> players;
    BonusTracker tracker;

    bool over() const { return outcome != OUTCOME_NONE; }

    // Does not spawn anything: it makes the player wait his reaction time and choose a fresh plan
    // for whatever piece he now has.
    void new_piece(int player)
    {
        players[player].key_budget = REACTION_BUDGET;
        players[player].needs_plan = true;
    }

    // The level start: the well, its full rows removed for nothing, the first pieces.
    void start(const LevelBytes& level, uint16_t seed)
    {
        seed_random(gs, seed);
        gs.reset_well_player = NO_PLAYER;
        gs.topped_out_player = NO_PLAYER;
        for (int player = 0; player < 2; ++player) {
            for (int column = 0; column < WELL_COLUMNS; ++column) {
                gs.wells.at(player, column, FLOOR_ROW) = FLOOR_VALUE;
            }
        }
        gs.level_buffer = level;
        const auto fall_ticks = static_cast<int8_t>(level[LEVEL_FALL_TICKS_OFFSET]);
        gs.fall_ticks = {fall_ticks, fall_ticks};
        resolve_indefinite(gs);
        start_tracking(tracker, gs);
        for (int player = 0; player < 2; ++player) {
            fill_well_from_level(gs, player);
        }
        for (int player = 0; player < 2; ++player) {
            // The rows have to be tracked while they still stand; remove_full_rows takes them
            // away.
            track_full_rows(tracker, gs, player);
            remove_full_rows(gs, player);
        }
        gs.next_shape = static_cast<uint8_t>(random_below(gs, SHAPE_COUNT));
        spawn_piece_or_top_out(gs, 0);
        spawn_piece_or_top_out(gs, 1);
        // timed_fall waits until now has passed the deadline: with 5 fall ticks and no drop, the
        // first fall comes at tick 6, the next at 12.
        fall_deadline = {fall_ticks, fall_ticks};
    }

    // The play loop's checks between its steps: a cleared well, a player left without room, a well
    // to refill from the level.
    void check()
    {
        // The left well is looked at first, so its player wins when both are clear, and a cleared
        // well outranks a top-out. Adding the player number relies on the right player's outcome
        // following the left's.
        for (int player = 0; player < 2 && !over(); ++player) {
            if (is_well_cleared(gs, player)) {
                outcome = static_cast<uint8_t>(OUTCOME_LEFT_CLEARED + player);
            }
        }
        if (!over() && gs.topped_out_player != NO_PLAYER) {
            outcome = static_cast<uint8_t>(OUTCOME_LEFT_TOPPED_OUT + gs.topped_out_player);
        }
        if (!over() && gs.reset_well_player != NO_PLAYER) {
            const int player = gs.reset_well_player;
            reset_well_to_level(gs, player);
            track_refill(tracker, player);
            new_piece(player);
            // The refilled well is judged afresh; the recursion ends once no refill is asked for
            // or the match is over.
            check();
        }
    }

    void land(int player, LandingPath path)
    {
        // The landing removes full rows except after a bomb that went off while more were left.
        if (path == LandingPath::LANDING_GRAVITY || gs.bombs[player] == 0) {
            track_full_rows(tracker, gs, player);
        }
        // Count and letter are taken before land_piece can change gs.shape.
        ++players[player].pieces;
        players[player].shapes += SHAPE_LETTERS[gs.shape[player]];
        const LandingOutcome landing = land_piece(gs, player, path);
        if (landing == LandingOutcome::LAND_CLEARED) {
            outcome = static_cast<uint8_t>(OUTCOME_LEFT_CLEARED + player);
        } else if (landing == LandingOutcome::LAND_TOPPED_OUT) {
            outcome = static_cast<uint8_t>(OUTCOME_LEFT_TOPPED_OUT + player);
        }
        new_piece(player);
    }

    // What the bomb's next move to the cell would strike, before the move.
    uint8_t struck_value(int player, int column, int row) const
    {
        // Keeps the read within the columns and above the floor, so a bomb that meets a side wall
        // or the floor gives 0, as does a shape that is no bomb.
        const bool inside = column >= 0 && column < WELL_COLUMNS && row <= BOTTOM_ROW;
        return gs.shape[player] == BOMB_SHAPE && inside ? gs.wells.at(player, column, row) : 0;
    }

    void bomb_went_off(int player, uint8_t value, int column, int row)
    {
        track_bomb_hit(tracker, gs, player, value, column, row);
        if (value >= BONUS_FIRST) {
            // The wells, the speeds or the pieces have changed under both players' plans.
            players[0].needs_plan = players[1].needs_plan = true;
            // The bomb's owner gets his fresh start from the land() that follows; the neighbour
            // would otherwise keep his old reaction budget.
            if (value == BONUS_BARTER) {
                new_piece(1 - player);
            }
        }
    }

    // One timed fall step, or one step of a drop: false when the piece did not move.
    bool fall(int player)
    {
        const int column = gs.piece_column[player];
        const int row = gs.piece_row[player];
        // Read before fall_piece, since an exploding bomb may change the cell it strikes.
        const uint8_t struck = struck_value(player, column, row + 1);
        if (fall_piece(gs, player, column, row, gs.shape[player], gs.rotation[player]) == MoveResult::MOVE_DONE) {
            ++gs.piece_row[player];
            return true;
        }
        if (struck != 0) {
            bomb_went_off(player, struck, column, row + 1);
        }
        return false;
    }

    void press(int player, PlanKey key)
    {
        const int column = gs.piece_column[player];
        const int row = gs.piece_row[player];
        const uint8_t shape = gs.shape[player];
        const uint8_t rotation = gs.rotation[player];
        if (key == PlanKey::ROTATE) {
            if (rotate_piece(gs, player, column, row, shape, rotation) == MoveResult::MOVE_DONE) {
                apply_rotation(gs, player);
            }
            return;
        }
        if (key == PlanKey::DROP) {
            while (fall(player)) {
            }
        } else {
            const int step = key == PlanKey::LEFT ? -1 : 1;
            const uint8_t struck = struck_value(player, column + step, row);
            const MoveResult result = step < 0 ? shift_piece_left(gs, player, column, row, shape, rotation)
                                               : shift_piece_right(gs, player, column, row, shape, rotation);
            if (result == MoveResult::MOVE_DONE) {
                gs.piece_column[player] = static_cast<int16_t>(column + step);
                return;
            }
            // A shape that cannot step stays where it is; only a blocked bomb goes on to explode
            // and land.
            if (shape != BOMB_SHAPE || result != MoveResult::MOVE_BLOCKED) {
                return;
            }
            bomb_went_off(player, struck, column + step, row);
        }
        land(player, LandingPath::LANDING_FORCED);
        // Read after the landing, so that a speed changed by it already counts for the next
        // piece's first fall.
        fall_deadline[player] = now + gs.fall_ticks[player];
    }

    void keys_of(int player)
    {
        SimulatedPlayer& sp = players[player];
        if (sp.needs_plan) {
            sp.plan = choose_plan(gs, player, {now, fall_deadline[player], gs.fall_ticks[player], sp.key_budget});
            sp.keys_done = 0;
            sp.needs_plan = false;
        }
        // A key that ended the piece leaves the next one its reaction time.
        for (PlanKey key = PlanKey::NONE;
             sp.key_budget >= KEY_COST && (key = due_key(sp.plan, sp.keys_done, gs.piece_row[player])) != PlanKey::NONE;) {
            // Paid before the press: a landing resets the budget to REACTION_BUDGET, and a later
            // charge would take from the next piece's reaction time.
            sp.key_budget -= KEY_COST;
            ++sp.keys_done;
            press(player, key);
            if (sp.needs_plan || over()) {
                break;
            }
        }
    }

    void timed_fall(int player)
    {
        if (now <= fall_deadline[player]) {
            return;
        }
        const bool moved = fall(player);
        fall_deadline[player] = now + gs.fall_ticks[player];
        if (!moved) {
            land(player, LandingPath::LANDING_GRAVITY);
        }
    }

    void tick()
    {
        for (SimulatedPlayer& sp : players) {
            sp.key_budget = next_budget(sp.key_budget);
        }
        // Both players' keys come before either timed fall, and check() runs ahead of each turn
        // because the other's move may have cleared a well, topped someone out or asked for a
        // refill.
        for (int player = 0; player < 2 && !over(); ++player) {
            check();
            if (!over()) {
                keys_of(player);
            }
        }
        for (int player = 0; player < 2 && !over(); ++player) {
            check();
            if (!over()) {
                timed_fall(player);
            }
        }
    }
};

}  // namespace

LevelPlay play_level(const LevelBytes& level, uint16_t seed)
{
    // The game state holds the picture and glyph buffers: too big for the stack of every caller.
    const auto match = std::make_unique<Match>();
    match->start(level, seed);
    match->check();
    // MOST_LEVEL_TICKS comes to 15 * 60 * 182 / 10 = 16380, the last tick that is played.
    while (!match->over() && match->now < MOST_LEVEL_TICKS) {
        ++match->now;
        match->tick();
    }
    LevelPlay play;
    play.outcome = match->outcome;
    if (play.outcome == OUTCOME_LEFT_CLEARED || play.outcome == OUTCOME_RIGHT_CLEARED) {
        // A left win gives index 0 and a right win 1; with no winner the piece count stays 0,
        // which summarise_level takes as no win.
        const SimulatedPlayer& winner = match->players[play.outcome - OUTCOME_LEFT_CLEARED];
        play.winner_pieces = winner.pieces;
        play.winner_shapes = winner.shapes;
    }
    play.square_fires = match->tracker.fires;
    play.kind_fires = match->tracker.kind_fires;
    play.ticks = match->now;
    return play;
}

// The position in this list is the square's number in square_plays, so the scan order must not
// change on one side alone. The record's own values are listed, so an indefinite square appears as
// such.
std::vector<LevelSquare> level_bonus_squares(const LevelBytes& level)
{
    std::vector<LevelSquare> squares;
    for (int row = 0; row < LEVEL_ROWS; ++row) {
        for (int column = 0; column < LEVEL_COLUMNS; ++column) {
            const uint8_t value = level[level_cell_index(well_row_of_record_row(row), column)];
            if (value >= BONUS_FIRST) {
                squares.push_back({column, row, value});
            }
        }
    }
    return squares;
}
