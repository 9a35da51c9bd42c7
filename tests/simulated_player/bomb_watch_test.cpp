// The level report tells which bonus squares the bombs set off from what one look at the screen
// shows against the look before: a bomb beside or above a bonus square, and that square gone.
#include <gtest/gtest.h>

#include <memory>

#include "common/level_record.h"
#include "game/rules/game_state.h"
#include "tools/levelplay/bomb_watch.h"

namespace {

class BombWatchTest : public testing::Test {
protected:
    // The level: a "3 bombs" square at (4, 20), a cut row square at (6, 20) and a barter square
    // at (2, 20). The left well holds them; the right one only a square at (0, 23). Both players
    // have a bomb in play, the right one over an empty column.
    void SetUp() override
    {
        for (const auto& [column, value] : {std::pair{4, BONUS_THREE_BOMBS}, {6, BONUS_CUT_ROW}, {2, BONUS_BARTER}}) {
            gs->level_buffer[level_cell_index(well_row_of_record_row(20), column)] = value;
            gs->wells.at(0, column, 20) = value;
        }
        gs->wells.at(1, 0, 23) = 7;
        gs->shape = {BOMB_SHAPE, BOMB_SHAPE};
        bomb_at(0, 4, 10);
        bomb_at(1, 9, 0);
        watch_bombs(watch, *gs);
    }
    void bomb_at(int player, int column, int row)
    {
        gs->piece_column[player] = static_cast<int16_t>(column);
        gs->piece_row[player] = static_cast<int16_t>(row);
    }
    std::vector<int> fires() const { return watch.fires; }

    std::unique_ptr<GameState> gs = std::make_unique<GameState>();
    BombWatch watch;
};

TEST_F(BombWatchTest, ASquareGoneUnderTheBombWentOff)
{
    EXPECT_EQ(fires(), (std::vector<int>{0, 0, 0}));
    bomb_at(0, 4, 11);
    watch_bombs(watch, *gs);
    EXPECT_EQ(fires(), (std::vector<int>{0, 0, 0})) << "the bomb only fell";
    gs->wells.at(0, 4, 20) = 0;
    watch_bombs(watch, *gs);
    EXPECT_EQ(fires(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(watch.kind_fires[BONUS_THREE_BOMBS - BONUS_FIRST], 1);
}

TEST_F(BombWatchTest, ASquareGoneBesideTheBombWentOff)
{
    bomb_at(0, 5, 20);
    watch_bombs(watch, *gs);
    // The cut row brings the empty row above down.
    gs->wells.at(0, 6, 20) = 0;
    watch_bombs(watch, *gs);
    EXPECT_EQ(fires(), (std::vector<int>{0, 0, 1}));
}

TEST_F(BombWatchTest, ABarterIsSeenInTheNeighboursWell)
{
    bomb_at(0, 2, 19);
    watch_bombs(watch, *gs);
    gs->wells.at(0, 2, 20) = 0;
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        for (int row = 0; row < VISIBLE_ROWS; ++row) {
            std::swap(gs->wells.at(0, column, row), gs->wells.at(1, column, row));
        }
    }
    watch_bombs(watch, *gs);
    EXPECT_EQ(fires(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(watch.kind_fires[BONUS_BARTER - BONUS_FIRST], 1);
    EXPECT_EQ(watch.kind_fires[BONUS_THREE_BOMBS - BONUS_FIRST], 0) << "the square under the bomb left with the well";
}

TEST_F(BombWatchTest, ASquareOfTheKindInAnotherColumnIsNoneOfTheLevels)
{
    // Watched from a look at a well where the lottery has put one beside the level's square.
    watch = {};
    gs->wells.at(0, 5, 20) = BONUS_THREE_BOMBS;
    bomb_at(0, 5, 12);
    watch_bombs(watch, *gs);
    gs->wells.at(0, 5, 20) = 0;
    watch_bombs(watch, *gs);
    EXPECT_EQ(fires(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(watch.kind_fires[BONUS_THREE_BOMBS - BONUS_FIRST], 1);
}

}  // namespace
