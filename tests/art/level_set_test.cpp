// The level checker: the shipped level.dat holds a set that is well formed, covers every bonus
// kind and speed, rises in difficulty, starts with a level that teaches, and can be won level by
// level, which a simple player proves by winning each level with several piece sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "common/level_record.h"
#include "tests/art/test_files.h"

namespace {

constexpr int COLUMNS = LEVEL_COLUMNS;
constexpr int ROWS = LEVEL_ROWS;
constexpr int CLEAR_ZONE_ROWS = 21;
// Pieces enter in rows 0..2; a player whose stack reaches row 3 is counted as lost.
constexpr int ENTRY_ROWS = 4;

using Well = std::array<std::array<uint8_t, ROWS>, COLUMNS>;   // [column][row], row 0 the top

struct Level {
    Well well{};
    int fall_ticks = 0;
};

std::vector<Level> shipped_levels()
{
    const std::vector<uint8_t> file = read_bytes(std::string(PAIRFALL_DATA_DIR) + "/level.dat");
    std::vector<Level> levels(file.size() / LEVEL_RECORD_SIZE);
    for (size_t k = 0; k < levels.size(); ++k) {
        const uint8_t* record = &file[k * LEVEL_RECORD_SIZE];
        for (int r = 0; r < ROWS; ++r) {
            for (int c = 0; c < COLUMNS; ++c) {
                levels[k].well[c][well_row_of_record_row(r)] = record[level_cell_index(r, c)];
            }
        }
        levels[k].fall_ticks = record[LEVEL_FALL_TICKS_OFFSET];
    }
    return levels;
}

bool is_bonus(uint8_t value) { return value >= BONUS_CUT_ROW && value <= BONUS_INDEFINITE; }
bool row_full(const Well& well, int row)
{
    return std::all_of(well.begin(), well.end(), [row](const auto& column) { return column[row] != 0; });
}
int squares_in_clear_zone(const Well& well)
{
    int count = 0;
    for (const auto& column : well) {
        count += static_cast<int>(std::count_if(column.begin(), column.begin() + CLEAR_ZONE_ROWS,
                                                [](uint8_t v) { return v != 0; }));
    }
    return count;
}

// ---- A simple player: drops each piece straight down where a board evaluation likes it best, and
// aims each bomb at the square whose loss helps most. It never steers a piece under an overhang and
// never sets off a bonus that acts on both wells, so whatever it wins a real player can win too.

using Cells = std::array<std::array<int, 2>, 4>;   // (column, row) offsets
// The seven shapes in all their distinct turns, each turn with its cells' top row at 0.
const std::vector<Cells>& piece_turns(int shape)
{
    static const std::array<std::vector<Cells>, 7> TURNS = [] {
        constexpr std::array<Cells, 7> BASE = {{
            {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}},   // I
            {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},   // O
            {{{0, 0}, {1, 0}, {2, 0}, {1, 1}}},   // T
            {{{0, 0}, {1, 0}, {2, 0}, {2, 1}}},   // J
            {{{0, 0}, {1, 0}, {2, 0}, {0, 1}}},   // L
            {{{0, 0}, {1, 0}, {1, 1}, {2, 1}}},   // Z
            {{{1, 0}, {2, 0}, {0, 1}, {1, 1}}},   // S
        }};
        std::array<std::vector<Cells>, 7> turns;
        for (int shape = 0; shape < 7; ++shape) {
            Cells cells = BASE[shape];
            for (int turn = 0; turn < 4; ++turn) {
                int min_c = 9, min_r = 9;
                for (const auto& cell : cells) {
                    min_c = std::min(min_c, cell[0]);
                    min_r = std::min(min_r, cell[1]);
                }
                Cells placed = cells;
                for (auto& cell : placed) {
                    cell = {cell[0] - min_c, cell[1] - min_r};
                }
                std::sort(placed.begin(), placed.end());
                if (std::find(turns[shape].begin(), turns[shape].end(), placed) == turns[shape].end()) {
                    turns[shape].push_back(placed);
                }
                for (auto& cell : cells) {
                    cell = {cell[1], -cell[0]};
                }
            }
        }
        return turns;
    }();
    return TURNS[shape];
}

bool free_cell(const Well& well, int c, int r) { return c >= 0 && c < COLUMNS && r < ROWS && (r < 0 || well[c][r] == 0); }

int remove_full_rows(Well& well)
{
    int removed = 0;
    for (int row = ROWS - 1; row >= 0; --row) {
        while (row_full(well, row)) {
            for (auto& column : well) {
                std::copy_backward(column.begin(), column.begin() + row, column.begin() + row + 1);
                column[0] = 0;
            }
            ++removed;
        }
    }
    return removed;
}

double evaluate(const Well& well, int rows_removed)
{
    if (squares_in_clear_zone(well) == 0) {
        return 1e9;
    }
    int aggregate = 0, holes = 0, bumpiness = 0, previous = -1;
    for (const auto& column : well) {
        int top = 0;
        while (top < ROWS && column[top] == 0) {
            ++top;
        }
        const int height = ROWS - top;
        for (int r = top; r < ROWS; ++r) {
            holes += column[r] == 0;
        }
        aggregate += height;
        bumpiness += previous < 0 ? 0 : std::abs(height - previous);
        previous = height;
    }
    return -0.51 * aggregate + 0.76 * rows_removed - 0.36 * holes - 0.18 * bumpiness -
           0.2 * squares_in_clear_zone(well);
}

bool topped(const Well& well)
{
    for (const auto& column : well) {
        for (int r = 0; r < ENTRY_ROWS; ++r) {
            if (column[r] != 0) {
                return true;
            }
        }
    }
    return false;
}

// Every well that dropping a piece of the shape straight down can leave, with the rows it removed.
template <typename Visit>
void for_each_drop(const Well& well, int shape, Visit&& visit)
{
    for (const Cells& turn : piece_turns(shape)) {
        for (int left = 0; left < COLUMNS; ++left) {
            const auto fits = [&](int down) {
                return std::all_of(turn.begin(), turn.end(),
                                   [&](const auto& cell) { return free_cell(well, left + cell[0], down + cell[1]); });
            };
            if (!fits(0)) {
                continue;
            }
            int down = 0;
            while (fits(down + 1)) {
                ++down;
            }
            Well after = well;
            for (const auto& cell : turn) {
                after[left + cell[0]][down + cell[1]] = 1;
            }
            const int removed = remove_full_rows(after);
            if (!topped(after)) {
                visit(after, removed);
            }
        }
    }
}

// Drops a piece at the place that is best with the next piece (shown in the box) placed well too;
// false when no place is left.
bool play_piece(Well& well, int shape, int next_shape, int& bombs)
{
    double best_score = -1e18;
    Well best{};
    int best_removed = -1;
    for_each_drop(well, shape, [&](const Well& after, int removed) {
        double score = evaluate(after, removed);
        if (score < 1e9) {
            double next_best = -1e18;
            for_each_drop(after, next_shape, [&](const Well& then, int then_removed) {
                next_best = std::max(next_best, evaluate(then, removed + then_removed));
            });
            score = std::max(score - 5, next_best);
        }
        if (score > best_score) {
            best_score = score;
            best = after;
            best_removed = removed;
        }
    });
    if (best_removed < 0) {
        return false;
    }
    well = best;
    bombs += best_removed;
    return true;
}

// A bomb falls down its column and destroys the first square it meets.
void play_bomb(Well& well, int& bombs)
{
    --bombs;
    double best_score = -1e18;
    Well best = well;
    int best_gain = 0;
    for (int c = 0; c < COLUMNS; ++c) {
        int r = 0;
        while (r < ROWS && well[c][r] == 0) {
            ++r;
        }
        const uint8_t hit = r < ROWS ? well[c][r] : 0;
        if (hit == 0 || hit == BONUS_LOTTERY || hit == BONUS_BARTER || hit == BONUS_INDEFINITE) {
            continue;
        }
        Well after = well;
        after[c][r] = 0;
        int gain = 0;
        if (hit == BONUS_CUT_ROW) {
            for (auto& column : after) {
                std::copy_backward(column.begin(), column.begin() + r, column.begin() + r + 1);
                column[0] = 0;
            }
        } else if (hit == BONUS_THREE_BOMBS) {
            gain = 3;
        }
        const double score = evaluate(after, 0) + gain;
        if (score > best_score) {
            best_score = score;
            best = after;
            best_gain = gain;
        }
    }
    well = best;
    bombs += best_gain;
}

// Pieces played until the clear zone is empty, or 0 when the player lost or gave up.
int pieces_to_win(Well well, uint32_t seed)
{
    constexpr int MOST_PIECES = 1500;
    const auto random_shape = [&seed] {
        seed = seed * 214013 + 2531011;
        return static_cast<int>(((seed >> 16) & 0x7FFF) * 7 / 32768);
    };
    int bombs = 0;
    int next_shape = random_shape();
    for (int piece = 1; piece <= MOST_PIECES; ++piece) {
        if (bombs > 0) {
            play_bomb(well, bombs);
        } else {
            const int shape = next_shape;
            next_shape = random_shape();
            if (!play_piece(well, shape, next_shape, bombs)) {
                return 0;
            }
        }
        if (squares_in_clear_zone(well) == 0) {
            return piece;
        }
    }
    return 0;
}

constexpr uint32_t SEQUENCES = 8;

class LevelSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        levels = shipped_levels();
        ASSERT_GE(levels.size(), 15u);
    }
    std::vector<Level> levels;
};

TEST_F(LevelSetTest, FileIsWholeRecordsOfKnownCellValuesAndSpeeds)
{
    const size_t size = read_bytes(std::string(PAIRFALL_DATA_DIR) + "/level.dat").size();
    EXPECT_EQ(size % LEVEL_RECORD_SIZE, 0u);
    EXPECT_LE(levels.size(), static_cast<size_t>(MAX_LEVELS));
    for (size_t k = 0; k < levels.size(); ++k) {
        EXPECT_GE(levels[k].fall_ticks, 1) << "level " << k + 1;
        EXPECT_LE(levels[k].fall_ticks, 9) << "level " << k + 1;
        for (const auto& column : levels[k].well) {
            for (const uint8_t value : column) {
                EXPECT_TRUE(value <= 15 || is_bonus(value)) << "level " << k + 1 << " holds " << int{value};
            }
        }
    }
}

TEST_F(LevelSetTest, NoLevelHoldsAFullRowOrBlocksTheEntry)
{
    for (size_t k = 0; k < levels.size(); ++k) {
        for (int row = 0; row < ROWS; ++row) {
            EXPECT_FALSE(row_full(levels[k].well, row)) << "level " << k + 1 << " row " << row;
        }
        EXPECT_FALSE(topped(levels[k].well)) << "level " << k + 1;
    }
}

TEST_F(LevelSetTest, EveryBonusKindAndEverySpeedAppears)
{
    std::set<int> bonuses, speeds;
    for (const Level& level : levels) {
        speeds.insert(10 - level.fall_ticks);
        for (const auto& column : level.well) {
            for (const uint8_t value : column) {
                if (is_bonus(value)) {
                    bonuses.insert(value);
                }
            }
        }
    }
    EXPECT_EQ(bonuses, (std::set<int>{100, 101, 102, 103, 104, 105, 106, 107, 108}));
    EXPECT_EQ(speeds, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(LevelSetTest, DifficultyRises)
{
    for (size_t k = 1; k < levels.size(); ++k) {
        EXPECT_LE(levels[k].fall_ticks, levels[k - 1].fall_ticks) << "level " << k + 1 << " is slower";
    }
    // Both the squares to clear and the pieces the simple player needs to win grow from third to
    // third of the set.
    const size_t third = levels.size() / 3;
    std::array<int, 3> squares{}, pieces{};
    for (size_t k = 0; k < 3 * third; ++k) {
        squares[k / third] += squares_in_clear_zone(levels[k].well);
        for (uint32_t seed = 1; seed <= SEQUENCES; ++seed) {
            pieces[k / third] += pieces_to_win(levels[k].well, seed);
        }
    }
    EXPECT_LT(squares[0], squares[1]);
    EXPECT_LT(squares[1], squares[2]);
    EXPECT_LT(pieces[0], pieces[1]);
    EXPECT_LT(pieces[1], pieces[2]);
}

TEST_F(LevelSetTest, FirstLevelTeaches)
{
    const Well& well = levels[0].well;
    EXPECT_LE(squares_in_clear_zone(well), 12);
    int bonuses = 0;
    for (int c = 0; c < COLUMNS; ++c) {
        for (int r = 0; r < ROWS; ++r) {
            if (is_bonus(well[c][r])) {
                ++bonuses;
                // within easy reach: the first bomb dropped down that column meets it
                EXPECT_TRUE(std::all_of(well[c].begin(), well[c].begin() + r, [](uint8_t v) { return v == 0; }));
            }
        }
    }
    EXPECT_GE(bonuses, 1);
    EXPECT_LE(bonuses, 2);
    EXPECT_GT(pieces_to_win(well, 1), 0);
}

TEST_F(LevelSetTest, EveryLevelCanBeWon)
{
    for (size_t k = 0; k < levels.size(); ++k) {
        for (uint32_t seed = 1; seed <= SEQUENCES; ++seed) {
            EXPECT_GT(pieces_to_win(levels[k].well, seed), 0) << "level " << k + 1 << ", piece sequence " << seed;
        }
    }
}

}  // namespace
