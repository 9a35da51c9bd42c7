#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "game/match/match_state.h"
#include "game/simulated_player/player_pace.h"
#include "tools/levelplay/level_match.h"
#include "tools/levelplay/stack_watch.h"

// Who plays a well in the strength report: the computer at a strength, or the slow person.
inline constexpr int SLOW_PERSON = 0;
// The slow person the strengths are measured against: he takes 0.6 s over a new piece before his
// first key, then presses a key every 0.15 s or so (7 a second), each piece placed in 1 to 2.3 s.
inline constexpr PlayerPace SLOW_PERSON_PACE{7, 11};

// How one well was played, as a person watching the screen would time and judge it.
struct SeatFigures {
    StackWatch stack;
    int presses = 0;
    int gaps = 0;                 // between two presses for the same piece
    double gap_ticks = 0;         // their sum
    double gap_square_ticks = 0;  // the sum of their squares
    int shortest_gap_ticks = 0;   // 0 while there are none
    int placed = 0;               // pieces that came to rest, bombs too
    int64_t place_ticks = 0;      // from each of them entering to the next one entering
    int first_keys = 0;
    int64_t first_key_ticks = 0;  // from a piece entering to its first key
};

struct LevelFigures {
    uint8_t outcome = OUTCOME_NONE;
    int ticks = 0;
    std::array<SeatFigures, 2> seats{};
};

// Level level_index of the files from the seed of the game's generator, the left and the right well
// each played by the computer at a strength or by the slow person; the computer's own random
// source starts from computer_seed.
LevelFigures play_strengths(const LevelFiles& files, int level_index, uint16_t seed, std::array<int, 2> players,
                            uint32_t computer_seed);

// The row of docs/strengths.md's first table that says what the strength is, from strengths.h.
std::string strength_row(int strength);

// Whether the player at this well won: cleared it, or saw the neighbour top out.
bool won_by(uint8_t outcome, int player);
