// The level's own bonus squares are followed through what moves them, so that the report counts
// a fire for the square that was set off and for no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/level_record.h"
#include "common/video_services.h"
#include "game/rules/bomb.h"
#include "game/rules/game_state.h"
#include "game/rules/landing.h"
#include "game/rules/level_loader.h"
#include "platform/headless/headless_backend.h"
#include "tools/levelplay/bonus_tracker.h"

namespace {

constexpr int HOLE_COLUMN = 5;

class BonusTrackerTest : public testing::Test {
protected:
    // Both wells: a "3 bombs" square at (2, 20) over a full row 21, a cut row square at (7, 22) in
    // a row with a hole, and a barter square at (0, 23).
    void SetUp() override
    {
        boot_machine(backend);
        set_video_mode(MODE_GRAPHICS);
        put(2, 20, BONUS_THREE_BOMBS);
        for (int column = 0; column < LEVEL_COLUMNS; ++column) {
            put(column, 21, 7);
            put(column, 22, column == HOLE_COLUMN ? 0 : 7);
            put(column, 23, 7);
        }
        put(7, 22, BONUS_CUT_ROW);
        put(0, 23, BONUS_BARTER);
        for (int player = 0; player < 2; ++player) {
            fill_well_from_level(*gs, player);
        }
        start_tracking(tracker, *gs);
    }
    void put(int column, int row, uint8_t value)
    {
        gs->level_buffer[level_cell_index(well_row_of_record_row(row), column)] = value;
    }
    // The player's bomb strikes the cell from the cell above it.
    void strike(int player, int column, int row)
    {
        const uint8_t value = gs->wells.at(player, column, row);
        bomb_hit(*gs, player, column, row - 1, column, row);
        track_bomb_hit(tracker, *gs, player, value, column, row);
    }

    HeadlessBackend backend;
    std::unique_ptr<GameState> gs = std::make_unique<GameState>();
    BonusTracker tracker;
};

TEST_F(BonusTrackerTest, NumbersTheSquaresRowByRow)
{
    EXPECT_EQ(tracker.values, (std::vector<uint8_t>{BONUS_THREE_BOMBS, BONUS_CUT_ROW, BONUS_BARTER}));
    EXPECT_EQ(tracker.fires, (std::vector<int>{0, 0, 0}));
}

TEST_F(BonusTrackerTest, ASquareComesDownWithTheRowsRemovedUnderIt)
{
    // Rows 21 and 23 are full (the barter square goes with row 23): the square comes down two.
    track_full_rows(tracker, *gs, 0);
    remove_full_rows(*gs, 0);
    ASSERT_EQ(gs->wells.at(0, 2, 22), BONUS_THREE_BOMBS);
    strike(0, 2, 22);
    EXPECT_EQ(tracker.fires, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(tracker.kind_fires[BONUS_THREE_BOMBS - BONUS_FIRST], 1);
}

TEST_F(BonusTrackerTest, ACutRowTakesTheSquaresAboveItDown)
{
    strike(0, 7, 22);
    // Row 22 is gone: the "3 bombs" square has come down to row 21, the full row to row 22.
    ASSERT_EQ(gs->wells.at(0, 2, 21), BONUS_THREE_BOMBS);
    strike(0, 2, 21);
    EXPECT_EQ(tracker.fires, (std::vector<int>{1, 1, 0}));
}

TEST_F(BonusTrackerTest, ABarterTakesTheSquaresToTheOtherWell)
{
    strike(0, 2, 20);
    strike(0, 7, 22);
    strike(0, 0, 23);
    // The left well now holds what the right one had, both of its squares still there.
    ASSERT_EQ(gs->wells.at(0, 7, 22), BONUS_CUT_ROW);
    strike(0, 7, 22);
    EXPECT_EQ(tracker.fires, (std::vector<int>{1, 2, 1}));
    // The right well got the struck well, whose squares are all gone.
    EXPECT_TRUE(std::all_of(tracker.squares[1].begin(), tracker.squares[1].end(),
                            [](int16_t square) { return square == NO_SQUARE; }));
}

TEST_F(BonusTrackerTest, ACoveredSquareIsForgottenUntilARefill)
{
    redraw_cell(*gs, 1, 2, 20, BONUS_THREE_BOMBS + 1);
    strike(0, 7, 22);   // any tracked hit looks the wells over
    strike(1, 2, 20);
    EXPECT_EQ(tracker.fires[0], 0);
    EXPECT_EQ(tracker.kind_fires[BONUS_THREE_BOMBS + 1 - BONUS_FIRST], 1);
    fill_well_from_level(*gs, 1);
    track_refill(tracker, 1);
    strike(1, 2, 20);
    EXPECT_EQ(tracker.fires[0], 1);
}

}  // namespace
