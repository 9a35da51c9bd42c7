#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/level_record.h"
#include "common/well_cell.h"

using LevelBytes = std::array<uint8_t, LEVEL_RECORD_SIZE>;

// One level played once by two simulated players, each in his own well, on the game's own rules
// and at the play loop's timing.
struct LevelPlay {
    uint8_t outcome = 0;           // the level outcome; OUTCOME_NONE when time ran out first
    int winner_pieces = 0;         // the pieces the player who cleared his well played, bombs too
    std::string winner_shapes;     // those pieces in order: I O T J L Z S, '*' a bomb
    std::vector<int> square_fires; // per bonus square of the level (level_bonus_squares)
    std::array<int, BONUS_KIND_COUNT> kind_fires{};
    int ticks = 0;
};
// A level that no one has won after a quarter of an hour has no outcome.
inline constexpr int MOST_LEVEL_TICKS = 15 * 60 * 182 / 10;

// Plays the level from the seed of the game's generator, which draws the shared piece sequence,
// the "indefinite" squares and the lottery. The machine must be booted: the game's routines draw.
LevelPlay play_level(const LevelBytes& level, uint16_t seed);

struct LevelSquare {
    int column;
    int row;   // well row, 0 the top
    uint8_t value;
};
// The level's bonus squares, row by row from the top, left to right.
std::vector<LevelSquare> level_bonus_squares(const LevelBytes& level);
