#include "game/rules/indicators.h"
#include "game/rules/landing.h"
#include "game/rules/pieces.h"
#include "game/rules/spawn.h"
#include "tests/rules/game_fixture.h"

namespace {

class LandingTest : public GameTest {
protected:
    void set_piece(int player, uint8_t shape, uint8_t rotation, int column, int row)
    {
        gs.shape[player] = shape;
        gs.rotation[player] = rotation;
        gs.piece_column[player] = static_cast<int16_t>(column);
        gs.piece_row[player] = static_cast<int16_t>(row);
    }
    // The reserve's first cell (x 208 or x 416, y 56) shows a bomb.
    bool reserve_shows_bomb(int player) const { return pixel(player == 0 ? 208 + 6 : 416 + 6, 56 + 3) == 14; }
};

TEST_F(LandingTest, RowsTwentyAndTwentyTwoGoAtOnceAndEarnTwoBombs)
{
    // An upright I in column 0, rows 19..22, completes rows 20 and 22.
    const std::vector<std::string> before = rows({"1.........", ".2........"}, {
        "........4.",   // 18
        "9..3......",   // 19
        "9#########",   // 20
        "9....5....",   // 21
        "9#########",   // 22
        "#.#.#.#.#.",   // 23
    });
    const std::vector<std::string> after = rows({"..........", "..........", "1.........", ".2........"}, {
        "........4.",   // 20
        "9..3......",   // 21
        "9....5....",   // 22
        "#.#.#.#.#.",   // 23
    });
    struct Case {
        int8_t copies;
        int16_t bombs;
    };
    for (const Case c : {Case{0, 2}, Case{3, 0}}) {
        fill_well(0, before);
        set_piece(0, SHAPE_I, 1, 0, 19);
        gs.bombs[0] = 0;
        gs.copies[0] = c.copies;
        gs.next_shape = SHAPE_O;
        EXPECT_EQ(land_piece(gs, 0, LandingPath::LANDING_GRAVITY), LandingOutcome::LAND_CONTINUE);
        EXPECT_EQ(gs.bombs[0], c.bombs);
        // Two bombs, the first not yet drawn; or, with no bombs earned, a copy of the I.
        std::vector<std::string> expected = after;
        if (c.bombs == 0) {
            expected[1] = "...9999...";
        }
        EXPECT_EQ(well_text(0), expected);
        expect_screen_shows_well(0);
        EXPECT_EQ(gs.shape[0], c.bombs != 0 ? BOMB_SHAPE : SHAPE_I);
        if (c.bombs != 0) {
            EXPECT_EQ(gs.piece_column[0], 4);
            EXPECT_EQ(gs.piece_row[0], 0);
            EXPECT_TRUE(reserve_shows_bomb(0));   // the second bomb waits in the reserve
        }
    }
}

TEST_F(LandingTest, FourRowsGiveFourBombsAndTheNextFourPiecesAreBombs)
{
    fill_well(0, rows({"....3....."}, {"9#########", "9#########", "9#########", "9#########"}));
    set_piece(0, SHAPE_I, 1, 0, 20);
    gs.next_shape = SHAPE_S;
    ASSERT_EQ(land_piece(gs, 0, LandingPath::LANDING_GRAVITY), LandingOutcome::LAND_CONTINUE);
    EXPECT_EQ(gs.bombs[0], 4);
    EXPECT_EQ(well_text(0), rows({"..........", "..........", "..........", "..........", "....3....."}, {}));
    // Each bomb in turn leaves the well, one fewer each time; after the fourth a new shape comes.
    for (int16_t left = 3; left >= 0; --left) {
        ASSERT_EQ(gs.shape[0], BOMB_SHAPE);
        ASSERT_EQ(land_piece(gs, 0, LandingPath::LANDING_GRAVITY), LandingOutcome::LAND_CONTINUE);
        EXPECT_EQ(gs.bombs[0], left);
        EXPECT_EQ(reserve_shows_bomb(0), left >= 2);
    }
    EXPECT_EQ(gs.shape[0], SHAPE_S);
}

TEST_F(LandingTest, ClearingNeedsOnlyRowsZeroToTwenty)
{
    // The landed O fills nothing above row 21.
    fill_well(1, rows({}, {".....cc...", "..#..cc...", "#######..#"}));
    set_piece(1, SHAPE_O, 0, 5, 21);
    gs.shape[1] = SHAPE_O;
    gs.next_shape = SHAPE_T;
    EXPECT_EQ(land_piece(gs, 1, LandingPath::LANDING_GRAVITY), LandingOutcome::LAND_CLEARED);
    EXPECT_EQ(gs.shape[1], SHAPE_O);   // no new piece
    // One square in row 20 keeps the level going.
    fill_well(1, rows({}, {"#.........", ".....cc...", "..#..cc...", "#######..#"}));
    EXPECT_EQ(land_piece(gs, 1, LandingPath::LANDING_GRAVITY), LandingOutcome::LAND_CONTINUE);
    EXPECT_EQ(gs.shape[1], SHAPE_T);
}

TEST_F(LandingTest, NoRoomForTheNewPieceTopsThePlayerOut)
{
    fill_well(0, {"....#.....", "....#....."});
    set_piece(0, SHAPE_O, 0, 0, 10);
    gs.next_shape = SHAPE_O;
    gs.bombs[0] = 3;   // drawn in the reserve before: the reserve is not redrawn on the way out
    draw_bomb_reserve(gs, 0);
    gs.bombs[0] = 0;
    EXPECT_EQ(land_piece(gs, 0, LandingPath::LANDING_GRAVITY), LandingOutcome::LAND_TOPPED_OUT);
    EXPECT_TRUE(reserve_shows_bomb(0));
    for (const LandingPath path : {LandingPath::LANDING_GRAVITY, LandingPath::LANDING_FORCED}) {
        gs.next_shape = SHAPE_I;
        EXPECT_EQ(land_piece(gs, 0, path), LandingOutcome::LAND_TOPPED_OUT);
    }
    // A bomb never tops out: it enters without a test.
    gs.bombs[0] = 2;
    gs.shape[0] = BOMB_SHAPE;
    EXPECT_EQ(land_piece(gs, 0, LandingPath::LANDING_GRAVITY), LandingOutcome::LAND_CONTINUE);
    EXPECT_EQ(gs.shape[0], BOMB_SHAPE);
}

TEST_F(LandingTest, ForcedLandingOfAShapeSetsTheBombsToTheRowsRemoved)
{
    fill_well(0, rows({"...3......"}, {"##########", "a#########"}));
    set_piece(0, SHAPE_I, 1, 0, 20);
    gs.next_shape = SHAPE_J;
    EXPECT_EQ(land_piece(gs, 0, LandingPath::LANDING_FORCED), LandingOutcome::LAND_CONTINUE);
    EXPECT_EQ(gs.bombs[0], 2);
    EXPECT_EQ(gs.shape[0], BOMB_SHAPE);
    EXPECT_EQ(well_text(0)[2], "...3......");
    // Cleared by a drop: tested at once.
    fill_well(0, rows({}, {"a#########"}));
    gs.bombs[0] = 0;
    EXPECT_EQ(land_piece(gs, 0, LandingPath::LANDING_FORCED), LandingOutcome::LAND_CLEARED);
}

TEST_F(LandingTest, ForcedLandingOfABombRemovesNoRowsAndTestsNoClearZone)
{
    const std::vector<std::string> full_bottom = rows({}, {"##########"});
    fill_well(0, full_bottom);   // rows 0..20 empty and a full row
    gs.shape[0] = BOMB_SHAPE;
    gs.bombs[0] = 2;
    EXPECT_EQ(land_piece(gs, 0, LandingPath::LANDING_FORCED), LandingOutcome::LAND_CONTINUE);
    EXPECT_EQ(gs.bombs[0], 1);
    EXPECT_EQ(well_text(0), full_bottom);
    EXPECT_EQ(gs.shape[0], BOMB_SHAPE);
    gs.next_shape = SHAPE_Z;
    EXPECT_EQ(land_piece(gs, 0, LandingPath::LANDING_FORCED), LandingOutcome::LAND_CONTINUE);
    EXPECT_EQ(gs.bombs[0], 0);
    EXPECT_EQ(gs.shape[0], SHAPE_Z);
}

TEST_F(LandingTest, ALevelDesignWithManyFullRowsLosesThemAll)
{
    const std::vector<std::string> design = {
        "1.........", "##########", "..2.......", "##########", "##########", "...3......",
        "##########", "##########", "##########", "....4.....", "##########", ".....5....",
    };
    fill_well(1, rows(design, {"#########."}));
    gs.copies[1] = 0;
    EXPECT_EQ(remove_full_rows(gs, 1), 7);
    EXPECT_EQ(well_text(1), rows({"..........", "..........", "..........", "..........", "..........",
                                  "..........", "..........", "1.........", "..2.......", "...3......",
                                  "....4.....", ".....5...."},
                                 {"#########."}));
    expect_screen_shows_well(1);
    EXPECT_EQ(remove_full_rows(gs, 1), 0);
}

class ResetWellTest : public LandingTest {
protected:
    void SetUp() override
    {
        LandingTest::SetUp();
        prepare();
    }
    void prepare()
    {
        // The level as loaded: a full bottom row (removed at the level start) and a bonus square.
        for (int column = 0; column < 10; ++column) {
            gs.level_buffer[column] = 12;
        }
        gs.level_buffer[1 * 10 + 4] = 104;
        fill_well(0, rows({}, {"...3......", ".###......"}));   // the well during play
        set_piece(0, SHAPE_L, 3, 6, 10);
        for (const CellOffset offset : SHAPE_CELLS[SHAPE_L][3]) {
            draw_cell(gs, 0, 6 + offset.column, 10 + offset.row, 2);
        }
        gs.reset_well_player = 0;
        gs.next_shape = SHAPE_T;
    }
    const std::vector<std::string> level_layout = rows({}, {"....E.....", "cccccccccc"});
};

TEST_F(ResetWellTest, PendingBombsDropOnceForANewShapeAndTwiceForABomb)
{
    struct Case {
        int16_t bombs_before;
        int16_t bombs_after;
        uint8_t next_piece;
    };
    // With 2 the count drops twice and the next piece is a bomb with no bombs counted: a pending
    // bomb is lost.
    const Case cases[] = {{0, 0, SHAPE_T}, {1, 0, SHAPE_T}, {2, 0, BOMB_SHAPE}, {3, 1, BOMB_SHAPE}, {6, 4, BOMB_SHAPE}};
    for (const Case& c : cases) {
        prepare();
        gs.bombs[0] = c.bombs_before;
        reset_well_to_level(gs, 0);
        EXPECT_EQ(gs.bombs[0], c.bombs_after) << c.bombs_before;
        EXPECT_EQ(gs.shape[0], c.next_piece) << c.bombs_before;
        std::vector<std::string> expected = level_layout;
        if (c.next_piece == SHAPE_T) {
            expected[1] = "...333....";
            expected[2] = "....3.....";
        } else {
            EXPECT_EQ(gs.piece_column[0], 4);
            EXPECT_EQ(gs.piece_row[0], 0);
        }
        EXPECT_EQ(well_text(0), expected) << c.bombs_before;
        expect_screen_shows_well(0);
        EXPECT_EQ(gs.reset_well_player, NO_PLAYER);
        EXPECT_EQ(reserve_shows_bomb(0), c.bombs_after >= 2);
        EXPECT_EQ(gs.topped_out_player, NO_PLAYER);
    }
}

TEST_F(ResetWellTest, ANewPieceWithNoRoomTopsThePlayerOut)
{
    gs.level_buffer[23 * 10 + 4] = 7;   // well row 0, column 4: in every entry place but the I's
    gs.next_shape = SHAPE_O;
    reset_well_to_level(gs, 0);
    EXPECT_EQ(gs.topped_out_player, 0);
    // The first player noted stays noted.
    gs.next_shape = SHAPE_O;
    reset_well_to_level(gs, 1);
    EXPECT_EQ(gs.shape[1], SHAPE_O);
    EXPECT_EQ(gs.topped_out_player, 0);
}

}  // namespace
