// The level checker: the shipped level.dat holds a set that is well formed, covers every bonus
// kind and speed, shows on a black screen, starts with a level that teaches, and plays as it was
// designed: two simulated players, typing into the game's own play loop over a fixed set of piece
// sequences, never win a level in a few pieces, set off every bonus square of every level, mostly
// end a level by clearing a well, and need more pieces as the levels go on, within the tolerance
// of the curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "common/level_record.h"
#include "tests/art/test_files.h"
#include "tools/levelplay/level_summary.h"

namespace {

constexpr int CLEAR_ZONE_ROWS = 21;
// Pieces enter in rows 0..2; a design that reaches row 3 leaves a player no room to steer.
constexpr int ENTRY_ROWS = 4;
// Colour 1 turns black while the game is paused, and colour 8 hardly shows on black.
constexpr std::array<uint8_t, 2> COLOURS_LOST_ON_BLACK = {1, 8};

// The fixed piece sequences: the first seeds of the game's generator. docs/levels.md holds the
// same measures over many more.
constexpr int FIRST_SEED = 1;
constexpr int PLAYS = 8;
// No level is won in fewer pieces than this, whatever the sequence.
constexpr int FEWEST_PIECES_TO_WIN = 4;
// The curve, with the tolerance that eight sequences a level can hold: each level needs more
// pieces to win than the level four before it (the median of its plays), and not a wall of them.
constexpr int CURVE_SPAN = 4;
constexpr double SMALLEST_RISE = 1.2;
constexpr double LARGEST_RISE = 4;

std::vector<LevelBytes> shipped_levels()
{
    const std::vector<uint8_t> file = read_bytes(std::string(PAIRFALL_DATA_DIR) + "/level.dat");
    std::vector<LevelBytes> levels(file.size() / LEVEL_RECORD_SIZE);
    for (size_t k = 0; k < levels.size(); ++k) {
        std::copy_n(file.begin() + static_cast<long>(k * LEVEL_RECORD_SIZE), LEVEL_RECORD_SIZE, levels[k].begin());
    }
    return levels;
}

// Well row 0 is the top.
uint8_t cell(const LevelBytes& level, int column, int row)
{
    return level[level_cell_index(well_row_of_record_row(row), column)];
}
bool is_bonus(uint8_t value) { return value >= BONUS_CUT_ROW && value <= BONUS_INDEFINITE; }
bool row_full(const LevelBytes& level, int row)
{
    for (int column = 0; column < LEVEL_COLUMNS; ++column) {
        if (cell(level, column, row) == 0) {
            return false;
        }
    }
    return true;
}
int squares_in_clear_zone(const LevelBytes& level)
{
    int count = 0;
    for (int row = 0; row < CLEAR_ZONE_ROWS; ++row) {
        for (int column = 0; column < LEVEL_COLUMNS; ++column) {
            count += cell(level, column, row) != 0;
        }
    }
    return count;
}
bool entry_taken(const LevelBytes& level)
{
    for (int row = 0; row < ENTRY_ROWS; ++row) {
        for (int column = 0; column < LEVEL_COLUMNS; ++column) {
            if (cell(level, column, row) != 0) {
                return true;
            }
        }
    }
    return false;
}
bool holds(const LevelBytes& level, uint8_t value)
{
    return std::find(level.begin(), level.begin() + LEVEL_CELL_BYTES, value) != level.begin() + LEVEL_CELL_BYTES;
}
int fall_ticks(const LevelBytes& level) { return level[LEVEL_FALL_TICKS_OFFSET]; }

class LevelSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        levels = shipped_levels();
        ASSERT_GE(levels.size(), 15u);
    }
    std::vector<LevelBytes> levels;
};

TEST_F(LevelSetTest, FileIsWholeRecordsOfKnownCellValuesAndSpeeds)
{
    const size_t size = read_bytes(std::string(PAIRFALL_DATA_DIR) + "/level.dat").size();
    EXPECT_EQ(size % LEVEL_RECORD_SIZE, 0u);
    EXPECT_LE(levels.size(), static_cast<size_t>(MAX_LEVELS));
    for (size_t k = 0; k < levels.size(); ++k) {
        EXPECT_GE(fall_ticks(levels[k]), 1) << "level " << k + 1;
        EXPECT_LE(fall_ticks(levels[k]), 9) << "level " << k + 1;
        for (int i = 0; i < LEVEL_CELL_BYTES; ++i) {
            const uint8_t value = levels[k][i];
            EXPECT_TRUE(value <= 15 || is_bonus(value)) << "level " << k + 1 << " holds " << int{value};
        }
    }
}

TEST_F(LevelSetTest, NoLevelHoldsAFullRowOrBlocksTheEntry)
{
    for (size_t k = 0; k < levels.size(); ++k) {
        for (int row = 0; row < LEVEL_ROWS; ++row) {
            EXPECT_FALSE(row_full(levels[k], row)) << "level " << k + 1 << " row " << row;
        }
        EXPECT_FALSE(entry_taken(levels[k])) << "level " << k + 1;
    }
}

TEST_F(LevelSetTest, NoLevelUsesAColourLostOnBlack)
{
    for (size_t k = 0; k < levels.size(); ++k) {
        for (const uint8_t colour : COLOURS_LOST_ON_BLACK) {
            EXPECT_FALSE(holds(levels[k], colour)) << "level " << k + 1 << " uses colour " << int{colour};
        }
    }
}

TEST_F(LevelSetTest, EveryBonusKindAndEverySpeedAppears)
{
    std::set<int> bonuses, speeds;
    for (const LevelBytes& level : levels) {
        speeds.insert(10 - fall_ticks(level));
        for (int i = 0; i < LEVEL_CELL_BYTES; ++i) {
            if (is_bonus(level[i])) {
                bonuses.insert(level[i]);
            }
        }
    }
    EXPECT_EQ(bonuses, (std::set<int>{100, 101, 102, 103, 104, 105, 106, 107, 108}));
    EXPECT_EQ(speeds, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(LevelSetTest, LotteryAndIndefiniteComeBack)
{
    const auto levels_holding = [&](uint8_t value) {
        return std::count_if(levels.begin(), levels.end(), [value](const LevelBytes& level) { return holds(level, value); });
    };
    EXPECT_GE(levels_holding(BONUS_LOTTERY), 3);
    EXPECT_GE(levels_holding(BONUS_INDEFINITE), 2);
}

TEST_F(LevelSetTest, SpeedNeverFalls)
{
    for (size_t k = 1; k < levels.size(); ++k) {
        EXPECT_LE(fall_ticks(levels[k]), fall_ticks(levels[k - 1])) << "level " << k + 1 << " is slower";
    }
}

TEST_F(LevelSetTest, FirstLevelTeaches)
{
    const LevelBytes& level = levels[0];
    EXPECT_LE(squares_in_clear_zone(level), 12);
    int bonuses = 0;
    for (int column = 0; column < LEVEL_COLUMNS; ++column) {
        for (int row = 0; row < LEVEL_ROWS; ++row) {
            if (is_bonus(cell(level, column, row))) {
                ++bonuses;
                // within easy reach: the first bomb dropped down that column meets it
                for (int above = 0; above < row; ++above) {
                    EXPECT_EQ(cell(level, column, above), 0) << "column " << column << " row " << above;
                }
            }
        }
    }
    EXPECT_GE(bonuses, 1);
    EXPECT_LE(bonuses, 2);
}

// Each level is played in a test of its own, so that the levels play side by side.
class LevelPlayTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        levels = shipped_levels();
        ASSERT_TRUE(files.levels && files.pictures);
    }
    const LevelFiles files = open_level_files(std::string(PAIRFALL_DATA_DIR) + "/level.dat");
    std::vector<LevelBytes> levels;
};

TEST_P(LevelPlayTest, PlaysAsDesigned)
{
    const int k = GetParam();
    const LevelSummary summary = summarise_level(files, k, levels[k], FIRST_SEED, PLAYS);
    ASSERT_FALSE(summary.win_pieces.empty());
    EXPECT_GE(summary.win_pieces.front(), FEWEST_PIECES_TO_WIN) << summary.shortest_win;
    const std::vector<LevelSquare> squares = level_bonus_squares(levels[k]);
    for (size_t i = 0; i < squares.size(); ++i) {
        EXPECT_GT(summary.square_plays[i], 0) << "bonus square " << squares[i].column << "," << squares[i].row;
    }
    EXPECT_GE(2 * static_cast<int>(summary.win_pieces.size()), PLAYS) << "too many plays end with a top-out";
    EXPECT_EQ(summary.undecided, 0);
    if (k >= CURVE_SPAN) {
        const LevelSummary before = summarise_level(files, k - CURVE_SPAN, levels[k - CURVE_SPAN], FIRST_SEED, PLAYS);
        ASSERT_FALSE(before.win_pieces.empty());
        const double rise = static_cast<double>(summary.win_percentile(50)) / before.win_percentile(50);
        EXPECT_GE(rise, SMALLEST_RISE) << "against level " << k + 1 - CURVE_SPAN;
        EXPECT_LE(rise, LARGEST_RISE) << "against level " << k + 1 - CURVE_SPAN;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelPlayTest, testing::Range(0, static_cast<int>(shipped_levels().size())),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param + 1); });

}  // namespace
