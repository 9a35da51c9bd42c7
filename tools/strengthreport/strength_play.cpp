/*
 * Plays one level on the headless machine with the computer or the slow person at each well, and
 * measures how each of them played. At every poll of the play loop the callback in play_strengths
 * lets the slow person type, then hands each well's running counts of pieces and presses to its
 * SeatTally, which turns changes in those counts into times. The results stay as sums in ticks, so
 * that a caller can add up many levels before dividing.
 */
#include "tools/strengthreport/strength_play.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "game/computer/computer_keys.h"
#include "game/computer/computer_opponent.h"
#include "game/computer/strengths.h"
#include "game/match/match_state.h"
#include "tools/levelplay/headless_typing.h"

namespace {

constexpr double TICKS_PER_SECOND = 18.2065;

// The figures of one well, fed at every look.
struct SeatTally {
    SeatFigures figures;
    int pieces = 0;
    int presses = 0;
    uint32_t entry_tick = 0;
    uint32_t last_press_tick = 0;
    // Set when a piece enters and cleared by its first press, so the wait before that press goes
    // to first_key_ticks and not into the gaps.
    bool first_key_due = false;
    bool bomb = false;   // the piece in play

    void look(const GameState& gs, uint32_t tick, int pieces_now, int presses_now, uint32_t press_tick)
    {
        if (pieces_now != pieces) {
            // The first piece has none before it to time. A piece is counted when the next one
            // enters, so the last one of a level is left out.
            if (pieces != 0) {
                ++figures.placed;
                figures.place_ticks += tick - entry_tick;
            }
            pieces = pieces_now;
            entry_tick = tick;
            first_key_due = true;
            bomb = gs.shape[static_cast<size_t>(figures.stack.player)] == BOMB_SHAPE;
            watch_stack(figures.stack, gs, pieces_now);
        }
        // A press shows as a change in the count, so several between two looks are taken as one.
        if (presses_now == presses) {
            return;
        }
        presses = presses_now;
        ++figures.presses;
        if (first_key_due) {
            first_key_due = false;
            ++figures.first_keys;
            figures.first_key_ticks += press_tick - entry_tick;
        } else if (!bomb) {
            // A bomb's keys wait for the row of its strike: only a shape's are typed on end.
            const int gap = static_cast<int>(press_tick - last_press_tick);
            // A shape's presses at ticks 100, 103 and 108 give 2 gaps with a sum of 8, a sum of
            // squares of 34 (9 + 25) and a shortest of 3.
            ++figures.gaps;
            figures.gap_ticks += gap;
            figures.gap_square_ticks += static_cast<double>(gap) * gap;
            const int shortest = figures.shortest_gap_ticks;
            figures.shortest_gap_ticks = shortest == 0 ? gap : std::min(shortest, gap);
        }
        last_press_tick = press_tick;
    }
};

KeyTable computer_key_table()
{
    KeyTable keys{};
    keys[KEY_LEAVE] = ESC_MAKE_CODE;
    keys[KEY_PAUSE] = P_MAKE_CODE;
    for (int player = 0; player < 2; ++player) {
        for (const PlayerKey key : {PlayerKey::LEFT, PlayerKey::ROTATE, PlayerKey::RIGHT, PlayerKey::DOWN}) {
            keys[key_index(player, key)] = computer_code(player, key);
        }
    }
    return keys;
}

}  // namespace

std::string strength_row(int strength)
{
    const Strength& s = strength_of(strength);
    char row[160];
    // The order of the values has to match the first table's heading in strengthreport.cpp.
    std::snprintf(row, sizeof row, "| %d | %d | %.2f s | %.2f | %.2f | %d | %d%% | %d%% | %d%% | %.2f |", strength,
                  s.pace.keys_per_second, s.pace.reaction_ticks / TICKS_PER_SECOND, s.reaction_spread, s.key_spread,
                  s.lookahead_choices, s.misread_percent, s.overshoot_percent, s.bomb_waste_percent, s.height_weight);
    return row;
}

bool won_by(uint8_t outcome, int player)
{
    // OUTCOME_NONE passes neither test, so an undecided level is a win for neither side.
    return player == 0 ? outcome == OUTCOME_LEFT_CLEARED || outcome == OUTCOME_RIGHT_TOPPED_OUT
                       : outcome == OUTCOME_RIGHT_CLEARED || outcome == OUTCOME_LEFT_TOPPED_OUT;
}

LevelFigures play_strengths(const LevelFiles& files, int level_index, uint16_t seed, std::array<int, 2> players,
                            uint32_t computer_seed)
{
    std::vector<ComputerOpponent::Place> places;
    std::vector<SimulatedPlayer> people;
    for (int player = 0; player < 2; ++player) {
        if (players[static_cast<size_t>(player)] == SLOW_PERSON) {
            people.emplace_back(player, computer_keys(player), SLOW_PERSON_PACE);
        } else {
            places.push_back({player, players[static_cast<size_t>(player)]});
        }
    }
    std::array<SeatTally, 2> tallies;
    // look() finds the piece's shape through stack.player, so both wells are set before the first
    // poll.
    tallies[0].figures.stack.player = 0;
    tallies[1].figures.stack.player = 1;
    // The computer sits down once the level has started, at the play loop's first poll.
    std::optional<ComputerOpponent> computer;
    const LevelRun run = run_level(
        files, level_index, seed,
        [&](HeadlessBackend& b, const GameState& gs) {
            if (!computer) {
                computer.emplace(gs, places, computer_seed);
                machine().input.set_source_beside(&*computer);
            }
            const uint32_t tick = b.ticks();
            for (SimulatedPlayer& person : people) {
                type_keys(b, person, gs);
                // type_keys has just run, so a press of his is dated with this poll's tick; a
                // computer seat brings the tick of its own last press.
                tallies[static_cast<size_t>(person.player())].look(gs, tick, person.pieces(),
                                                                   static_cast<int>(person.keys_pressed()), tick);
            }
            for (const ComputerOpponent::Seat& seat : computer->seats()) {
                tallies[static_cast<size_t>(seat.player)].look(gs, tick, seat.typist.pieces(), seat.presses,
                                                               seat.last_press_tick);
            }
        },
        computer_key_table());
    // The computer is a local of this function, so the input has to let go of its address before
    // the return destroys it.
    machine().input.set_source_beside(nullptr);
    LevelFigures figures;
    figures.outcome = run.outcome;
    figures.ticks = run.ticks;
    for (size_t player = 0; player < 2; ++player) {
        figures.seats[player] = tallies[player].figures;
    }
    return figures;
}
