#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/level_record.h"
#include "common/well_cell.h"
#include "game/simulated_player/simulated_player.h"
#include "game/rules/game_state.h"
#include "platform/headless/headless_backend.h"

using LevelBytes = std::array<uint8_t, LEVEL_RECORD_SIZE>;

// A level set and the pictures beside it, open for reading as the game keeps them.
struct LevelFiles {
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> levels, pictures;
};
// level.dat at the path and prim.pic in the same directory; empty pointers for what is missing.
LevelFiles open_level_files(const std::filesystem::path& level_dat);

// One level played once by two simulated players on the headless machine: the game's own level
// start and play loop, the players typing their keys as they watch it.
struct LevelPlay {
    uint8_t outcome = 0;           // the level outcome; OUTCOME_NONE when time ran out first
    int winner_pieces = 0;         // the pieces the player who cleared his well was given, bombs too
    std::string winner_shapes;     // those pieces in order: I O T J L Z S, '*' a bomb
    std::vector<int> square_fires; // per bonus square of the level (level_bonus_squares)
    std::array<int, BONUS_KIND_COUNT> kind_fires{};
    int ticks = 0;
};
// A level that no one has won after a quarter of an hour has no outcome.
inline constexpr int MOST_LEVEL_TICKS = 15 * 60 * 182 / 10;

// The key table of the simulated players' make codes; leave play is Q and pause P, which no one
// presses.
inline constexpr KeyTable PLAYERS_KEY_TABLE = {0x10, 0x1E, 0x11, 0x20, 0x1F, 0x4B, 0x48, 0x4D, 0x50, 0x19};

// Level level_index of the files on a newly booted headless machine with the key table, from the
// seed of the game's generator, which draws the shared piece sequence, the "indefinite" squares and
// the lottery: the game's level start, then its play loop, which calls look at every poll, until
// the level has an outcome or MOST_LEVEL_TICKS have passed. Returns the outcome, OUTCOME_NONE for
// the latter, and the ticks played.
struct LevelRun {
    uint8_t outcome;
    int ticks;
};
using Look = std::function<void(HeadlessBackend&, const GameState&)>;
LevelRun run_level(const LevelFiles& files, int level_index, uint16_t seed, const Look& look,
                   const KeyTable& keys = PLAYERS_KEY_TABLE);

// The level run with the two simulated players typing on the keyboard: A W D S for the left well,
// the grey arrows for the right.
LevelPlay play_level_once(const LevelFiles& files, int level_index, uint16_t seed);
inline constexpr std::array<PlayerKeys, 2> PLAYER_KEYS = {{{0x04, 0x1A, 0x07, 0x16}, {0x50, 0x52, 0x4F, 0x51}}};

struct LevelSquare {
    int column;
    int row;   // well row, 0 the top
    uint8_t value;
};
// The level's bonus squares, row by row from the top, left to right.
std::vector<LevelSquare> level_bonus_squares(const LevelBytes& level);
