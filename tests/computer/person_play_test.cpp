// The computer plays as a person at each strength: it stacks no towers, it clears rows, its keys
// come unevenly but never quicker than a held key repeats, and each strength beats the one below
// it, the weakest losing to a slow person and the strongest beating him. Every figure is taken over
// a small table of seeds and holds for each of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/computer/strengths.h"
#include "game/rules/level_loader.h"
#include "tests/match/match_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/strengthreport/strength_play.h"

namespace {

namespace fs = std::filesystem;

// Levels without bonus squares, whose wells only rows clear: a rough floor of six rows under and
// above the goal line, at a slow, a middling and a fast speed.
std::vector<uint8_t> rough_floor(int fall_ticks)
{
    std::vector<std::string> rows(18, "");
    for (const char* row : {"4.44.4..44", "55.55.5.55", "6.666.66.6", "77.777.7.7", "1111.11.11", "22.2222.22"}) {
        rows.emplace_back(row);
    }
    return level_record(rows, fall_ticks);
}

class PersonPlayTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::copy_file(fs::path(PAIRFALL_DATA_DIR) / "prim.pic", dir.path() / "prim.pic");
        std::vector<uint8_t> bytes;
        for (const int fall_ticks : {7, 4, 2}) {
            const std::vector<uint8_t> record = rough_floor(fall_ticks);
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        dir.write("level.dat", bytes);
        rough = open_level_files(dir.path() / "level.dat");
        bundled = open_level_files(fs::path(PAIRFALL_DATA_DIR) / "level.dat");
        ASSERT_TRUE(rough.levels && bundled.levels && bundled.pictures);
    }

    TempDir dir;
    LevelFiles rough, bundled;
};

// The rough levels are played from these seeds, the bundled ones (sixteen levels, each from either
// well) from the first two of them. Every figure holds for each seed of the first eight.
constexpr std::array<uint16_t, 3> SEEDS = {1, 2, 3};
constexpr std::array<uint16_t, 2> BUNDLED_SEEDS = {1, 2};
constexpr int ROUGH_LEVELS = 3;

// Each strength a case of its own.
class EachStrengthTest : public PersonPlayTest, public testing::WithParamInterface<int> {};

TEST_P(EachStrengthTest, ClearsRowsAndBuildsNoTower)
{
    const int strength = GetParam();
    for (int level = 0; level < ROUGH_LEVELS; ++level) {
        for (const uint16_t seed : SEEDS) {
            SCOPED_TRACE(testing::Message() << "level " << level + 1 << ", seed " << seed);
            const LevelFigures played = play_strengths(rough, level, seed, {strength, strength}, seed);
            EXPECT_NE(played.outcome, OUTCOME_NONE);
            for (const SeatFigures& seat : played.seats) {
                EXPECT_LE(seat.stack.tallest_tower, MOST_TOWER_ROWS) << "well " << seat.stack.player;
                EXPECT_GT(seat.stack.rows_removed, 0) << "well " << seat.stack.player;
            }
        }
    }
}

// Over the bundled levels, the share of them a side won, it at either well.
struct Wins {
    int won = 0;
    int plays = 0;
};
Wins wins_of(const LevelFiles& files, uint16_t seed, int side, int other)
{
    Wins wins;
    const int levels = level_count(files.levels.get());
    for (int level = 0; level < levels; ++level) {
        for (const int at : {0, 1}) {
            const std::array<int, 2> players = at == 0 ? std::array{side, other} : std::array{other, side};
            const LevelFigures played = play_strengths(files, level, seed, players, seed * 7u + level);
            wins.won += won_by(played.outcome, at);
            ++wins.plays;
        }
    }
    return wins;
}

// Each pair of neighbouring strengths a case of its own, named by the weaker.
class StrengthPairTest : public PersonPlayTest, public testing::WithParamInterface<int> {};

TEST_P(StrengthPairTest, TheStrongerWinsMostLevels)
{
    const int weaker = GetParam();
    for (const uint16_t seed : BUNDLED_SEEDS) {
        const Wins wins = wins_of(bundled, seed, weaker + 1, weaker);
        EXPECT_GT(2 * wins.won, wins.plays) << weaker + 1 << " against " << weaker << ", seed " << seed << ": "
                                            << wins.won << " of " << wins.plays;
    }
}

INSTANTIATE_TEST_SUITE_P(Strengths, StrengthPairTest, testing::Range(WEAKEST_STRENGTH, STRONGEST_STRENGTH));

TEST_F(PersonPlayTest, TheWeakestLosesMostLevelsToASlowPerson)
{
    for (const uint16_t seed : BUNDLED_SEEDS) {
        const Wins weakest = wins_of(bundled, seed, WEAKEST_STRENGTH, SLOW_PERSON);
        EXPECT_LT(2 * weakest.won, weakest.plays) << "seed " << seed << ": " << weakest.won << " of " << weakest.plays;
    }
}

TEST_F(PersonPlayTest, TheStrongestWinsMostLevelsAgainstASlowPerson)
{
    for (const uint16_t seed : BUNDLED_SEEDS) {
        const Wins strongest = wins_of(bundled, seed, STRONGEST_STRENGTH, SLOW_PERSON);
        EXPECT_GT(2 * strongest.won, strongest.plays)
            << "seed " << seed << ": " << strongest.won << " of " << strongest.plays;
    }
}

// The keyboard repeats a held key 10.9 times a second: 1.67 ticks between keys.
constexpr double REPEAT_TICKS = 18.2065 / 10.9;
// The gaps' standard deviation as a share of their mean, at the least.
constexpr double LEAST_SPREAD = 0.15;

TEST_P(EachStrengthTest, KeysComeUnevenlyAndNoQuickerThanTheKeyboardRepeats)
{
    const int strength = GetParam();
    for (const uint16_t seed : SEEDS) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        SeatFigures keys;
        for (int level = 0; level < ROUGH_LEVELS; ++level) {
            const LevelFigures played = play_strengths(rough, level, seed, {strength, SLOW_PERSON}, seed);
            const SeatFigures& seat = played.seats[0];
            ASSERT_GT(seat.gaps, 0);
            EXPECT_GE(seat.shortest_gap_ticks, REPEAT_TICKS);
            keys.gaps += seat.gaps;
            keys.gap_ticks += seat.gap_ticks;
            keys.gap_square_ticks += seat.gap_square_ticks;
        }
        const double mean = keys.gap_ticks / keys.gaps;
        const double spread = std::sqrt(keys.gap_square_ticks / keys.gaps - mean * mean);
        EXPECT_GT(spread, LEAST_SPREAD * mean) << "a key every " << mean << " ticks, spread " << spread;
    }
}

INSTANTIATE_TEST_SUITE_P(Strengths, EachStrengthTest, testing::Range(WEAKEST_STRENGTH, STRONGEST_STRENGTH + 1));

}  // namespace

namespace {

// docs/strengths.md is the strength report's: what it says each strength is stands in strengths.h,
// so a strength changed without the report made again shows here.
TEST(StrengthsDocTest, SaysWhatEachStrengthIs)
{
    std::ifstream in(STRENGTHS_DOC);
    ASSERT_TRUE(in) << STRENGTHS_DOC;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    for (int strength = WEAKEST_STRENGTH; strength <= STRONGEST_STRENGTH; ++strength) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), strength_row(strength)), lines.end())
            << strength_row(strength) << ": make the report again (cmake --build build --target strength_report)";
    }
}

}  // namespace
