#include <algorithm>

#include "game/rules/bonus.h"
#include "game/rules/landing.h"
#include "game/rules/pieces.h"
#include "game/rules/random.h"
#include "game/rules/spawn.h"
#include "tests/rules/game_fixture.h"

namespace {

class BonusTest : public GameTest {
protected:
    // The player's bomb falls from the row above onto a bonus square of that kind and sets it off.
    void explode_on(int player, int kind, int column, int row)
    {
        draw_cell(gs, player, column, row, 0);
        draw_cell(gs, player, column, row, static_cast<uint8_t>(100 + kind));
        gs.shape[player] = BOMB_SHAPE;
        gs.piece_column[player] = static_cast<int16_t>(column);
        gs.piece_row[player] = static_cast<int16_t>(row - 1);
        draw_bomb(gs, player, column, row - 1);
        ASSERT_EQ(fall_piece(gs, player, column, row - 1, BOMB_SHAPE, 0), MoveResult::MOVE_BLOCKED);
    }
    int count_bonus_squares(int player) const
    {
        return static_cast<int>(std::count_if(gs.wells.cells.begin() + player * 250,
                                              gs.wells.cells.begin() + player * 250 + 250,
                                              [](uint8_t v) { return v >= 100; }));
    }
};

// The C library's generator, advanced independently of the game's.
struct Lcg {
    uint32_t state;
    int below(int n) { return expected_below(state, n); }
};

TEST_F(BonusTest, CutRowRemovesTheDestroyedSquaresRow)
{
    // The bomb falls from row 19 onto the square in row 20: row 20 goes.
    std::vector<std::string> well = rows({"1.........", "..2......."}, {});
    well[18] = "...3......";
    well[19] = "........6.";
    well[20] = "#.#A#.#.##";
    well[21] = "....4.....";
    well[22] = "...5......";
    well[23] = "##.######.";
    fill_well(0, well);
    gs.bombs[0] = 1;
    explode_on(0, 0, 3, 20);
    std::vector<std::string> expected = rows({"..........", "1.........", "..2......."}, {});
    expected[19] = "...3......";
    expected[20] = "........6.";
    expected[21] = "....4.....";
    expected[22] = "...5......";
    expected[23] = "##.######.";
    EXPECT_EQ(well_text(0), expected);
    EXPECT_EQ(gs.bombs[0], 1);   // no bombs earned
    expect_screen_shows_well(0);
}

TEST_F(BonusTest, CutRowHitSidewaysRemovesTheBombsOwnRow)
{
    fill_well(1, rows({}, {"...7......", "#A.####.##"}));
    gs.shape[1] = BOMB_SHAPE;
    draw_bomb(gs, 1, 2, 23);
    ASSERT_EQ(shift_piece_left(gs, 1, 2, 23, BOMB_SHAPE, 0), MoveResult::MOVE_BLOCKED);
    EXPECT_EQ(well_text(1), rows({}, {"...#......"}));
    expect_screen_shows_well(1);
}

TEST_F(BonusTest, ABonusSquareInAFullRowGoesWithTheRowAndDoesNothing)
{
    fill_well(0, rows({"1........."}, {"#EFGH#ABCD"}));
    gs.reset_well_player = NO_PLAYER;
    EXPECT_EQ(remove_full_rows(gs, 0), 1);
    EXPECT_EQ(well_text(0), rows({"..........", "1........."}, {}));
    EXPECT_EQ(gs.reset_well_player, NO_PLAYER);
    EXPECT_EQ(count_bonus_squares(1), 0);
    EXPECT_EQ(gs.copies, (std::array<int8_t, 2>{0, 0}));
}

TEST_F(BonusTest, AcceleratorSpeedsTheNeighbourUpOrSlowsTheFiringPlayer)
{
    struct Case {
        int8_t neighbour_before;
        int8_t neighbour_after;
        int8_t own_after;   // own starts at 5
    };
    const Case cases[] = {{9, 6, 5}, {8, 5, 5}, {7, 5, 5}, {6, 4, 5}, {5, 3, 5}, {4, 3, 5}, {3, 2, 5}, {1, 0, 5}, {0, 0, 6}};
    for (const Case& c : cases) {
        for (const int player : {0, 1}) {
            gs.fall_ticks[player] = 5;
            gs.fall_ticks[1 - player] = c.neighbour_before;
            explode_on(player, 1, 2, 10);
            EXPECT_EQ(gs.fall_ticks[1 - player], c.neighbour_after) << int(c.neighbour_before);
            EXPECT_EQ(gs.fall_ticks[player], c.own_after) << int(c.neighbour_before);
            EXPECT_EQ(gs.speed_text[1 - player][0], 58 - c.neighbour_after);
            EXPECT_EQ(gs.speed_text[player][0], 58 - c.own_after);
        }
    }
    // Both speed digits are redrawn: the left one shows "4" (6 ticks) at (272, 174) in cyan.
    gs.fall_ticks = {9, 9};
    explode_on(1, 1, 0, 5);
    EXPECT_EQ(gs.fall_ticks[0], 6);
    EXPECT_EQ(pixel(272 + 1, 174 + 2), 3);   // the "4" glyph's top-left ink
    EXPECT_EQ(pixel(272 + 3, 174 + 2), 0);
}

TEST_F(BonusTest, ThreeBombsAddThreeAndShowThemInTheReserve)
{
    gs.bombs[1] = 1;
    explode_on(1, 2, 7, 15);
    EXPECT_EQ(gs.bombs[1], 4);
    EXPECT_EQ(pixel(416 + 6, 59), 14);
    EXPECT_EQ(pixel(384 + 6, 59), 14);
    EXPECT_EQ(pixel(368 + 6, 59), 0);   // three bombs shown: the bomb in play is counted too
    EXPECT_EQ(land_piece(gs, 1, LandingPath::LANDING_FORCED), LandingOutcome::LAND_CONTINUE);
    EXPECT_EQ(gs.bombs[1], 3);
}

TEST_F(BonusTest, HornsWallInTheNeighboursWell)
{
    std::vector<std::string> neighbour = rows({"A.......B."}, {".########.", "D#######C#", "#########."});
    fill_well(1, neighbour);
    place_piece(gs, 1, SHAPE_S, 1, 9, 8);   // an upright S: (9, 8), (9, 7), (8, 7), (8, 6)
    fill_well(0, rows({"..........", "..........", "..........", "..........", "..........", "..3......."}, {}));
    explode_on(0, 3, 2, 1);
    std::vector<std::string> expected(24, "9........9");
    expected[0] = "9.......B9";
    expected[6] = "9.......#9";
    expected[7] = "9.......#9";
    // Rows whose columns 1..8 are all taken keep their outer cells.
    expected[21] = ".########.";
    expected[22] = "D#######C#";
    expected[23] = "#########.";
    EXPECT_EQ(well_text(1), expected);
    expect_screen_shows_well(1);
    EXPECT_EQ(well_text(0)[5], "..3.......");
    EXPECT_EQ(occupied_cells(0).size(), 1u);
    // The horn squares written over the S go when the S moves away from them.
    ASSERT_EQ(shift_piece_left(gs, 1, 9, 8, SHAPE_S, 1), MoveResult::MOVE_DONE);
    EXPECT_EQ(gs.wells.at(1, 9, 7), 0);
    EXPECT_EQ(gs.wells.at(1, 9, 8), 0);
    EXPECT_EQ(gs.wells.at(1, 9, 9), 9);
    EXPECT_EQ(gs.wells.at(1, 8, 7), 7);
}

TEST_F(BonusTest, EmptyNeighbourWellGetsBothOuterColumnsAllTheWayDown)
{
    explode_on(1, 3, 5, 10);
    EXPECT_EQ(well_text(0), std::vector<std::string>(24, "9........9"));
    EXPECT_FALSE(is_well_cleared(gs, 0));
}

TEST_F(BonusTest, LotteryPlacesThreeSquaresInEachWellInTurn)
{
    place_piece(gs, 1, SHAPE_I, 0, 3, 1);
    seed_random(gs, 2024);
    Lcg lcg{gs.random_state};
    explode_on(0, 4, 4, 2);
    std::array<std::vector<std::string>, 2> expected = {rows({}, {}), rows({"..........", "...9999..."}, {})};
    for (int round = 0; round < 3; ++round) {
        for (int well = 0; well < 2; ++well) {
            const int column = lcg.below(10);
            const int row = 11 + lcg.below(11);
            expected[well][row][column] = static_cast<char>('A' + lcg.below(7));
        }
    }
    EXPECT_EQ(well_text(0), expected[0]);
    EXPECT_EQ(well_text(1), expected[1]);
    EXPECT_EQ(gs.random_state, lcg.state);
    expect_screen_shows_well(0);
    expect_screen_shows_well(1);
}

TEST_F(BonusTest, LotteryRefusesThePieceNearItsPivotAndSquaresThatWouldCompleteARow)
{
    // Player 0's O stands with its pivot at (5, 17); rows 17 and 18 have two gaps, the other rows
    // 11..21 are full. The O's cells in row 17 are refused; its cells in row 18, below the pivot
    // row, are not.
    std::vector<std::string> well(24, "..........");
    for (int row = 11; row <= 21; ++row) {
        well[row] = "##########";
    }
    well[17] = "..########";
    well[18] = "..########";
    bool below_pivot_chosen = false;
    for (uint16_t seed = 1; seed <= 200; ++seed) {
        clear_wells();
        fill_well(0, well);
        place_piece(gs, 0, SHAPE_O, 0, 5, 17);
        seed_random(gs, seed);
        explode_on(1, 4, 4, 2);
        const std::vector<std::string> after = well_text(0);
        for (int row = 0; row < 24; ++row) {
            if (row != 17 && row != 18) {
                EXPECT_EQ(after[row], well[row]) << "seed " << seed;
            }
        }
        EXPECT_EQ(after[17].substr(5, 2), "cc") << "seed " << seed;
        below_pivot_chosen = below_pivot_chosen || after[18].substr(5, 2) != "cc";
        EXPECT_GE(count_bonus_squares(0), 1) << "seed " << seed;
    }
    EXPECT_TRUE(below_pivot_chosen);
}

TEST_F(BonusTest, LotteryNearABombRefusesEmptyCells)
{
    // Player 1's bomb falls from (4, 13) onto the lottery in row 14. Its pivot cell is empty, so
    // the empty cells of rows 10..13 are refused; the full rows 15..21 refuse every cell.
    std::vector<std::string> well(24, "..........");
    for (int row = 11; row <= 21; ++row) {
        well[row] = "##########";
    }
    well[11] = "...#######";
    well[12] = "...#######";
    well[13] = "...#.#####";
    for (uint16_t seed = 1; seed <= 200; ++seed) {
        clear_wells();
        fill_well(1, well);
        seed_random(gs, seed);
        explode_on(1, 4, 4, 14);
        const std::vector<std::string> after = well_text(1);
        for (int row = 0; row < 24; ++row) {
            for (int column = 0; column < 10; ++column) {
                if (well[row][column] == '.' && !(row == 14 && column == 4)) {
                    EXPECT_EQ(after[row][column], '.') << "seed " << seed << " cell " << column << "," << row;
                }
            }
        }
        EXPECT_EQ(after[14][4], '.');   // the destroyed square's cell would complete row 14
    }
}

TEST_F(BonusTest, LotteryGivesUpOnAWellWithNoAcceptableCell)
{
    // Rows 11..21 full, as a refill from the level can bring them back.
    std::vector<std::string> full(24, "..........");
    for (int row = 11; row <= 21; ++row) {
        full[row] = "##########";
    }
    fill_well(0, full);
    seed_random(gs, 7);
    Lcg lcg{gs.random_state};
    explode_on(1, 4, 4, 2);
    EXPECT_EQ(well_text(0), full);
    // Well 0 used up its attempts in the first round and drew nothing more; well 1 got its three.
    for (int i = 0; i < 2 * LOTTERY_ATTEMPTS + 3 * 3; ++i) {
        lcg.below(10);
    }
    EXPECT_EQ(gs.random_state, lcg.state);
    EXPECT_GE(count_bonus_squares(1), 1);
}

TEST_F(BonusTest, ToStartAsksForTheNeighboursRefillAndTheLaterRequestWins)
{
    for (int i = 0; i < 240; ++i) {
        gs.level_buffer[i] = 0;
    }
    gs.level_buffer[0] = 5;   // well row 23, column 0
    fill_well(0, {"1........."});
    fill_well(1, {"2........."});
    gs.reset_well_player = NO_PLAYER;
    explode_on(0, 5, 3, 10);
    EXPECT_EQ(gs.reset_well_player, 1);
    explode_on(1, 5, 6, 10);
    EXPECT_EQ(gs.reset_well_player, 0);
    // The play loop's next check refills one well only: player 0's.
    reset_well_to_level(gs, gs.reset_well_player);
    EXPECT_EQ(gs.wells.at(0, 0, 23), 5);
    EXPECT_EQ(gs.wells.at(0, 0, 0), 0);
    EXPECT_EQ(well_text(1)[0], "2.........");
    EXPECT_EQ(gs.reset_well_player, NO_PLAYER);
}

TEST_F(BonusTest, BarterExchangesTheWellsAndGivesTheNeighbourANewPiece)
{
    struct Case {
        int16_t bombs_before;
        int16_t bombs_after;
        uint8_t piece;
    };
    const Case cases[] = {{0, 0, SHAPE_L}, {1, 0, SHAPE_L}, {3, 2, BOMB_SHAPE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bombs_before);
        clear_wells();
        fill_well(0, rows({"..........", "..........", "..........", "1........."}, {"##.#######"}));
        fill_well(1, rows({}, {"..22......", "3333333.33"}));
        // The right player's piece: a Z, or a bomb while he has bombs.
        if (c.bombs_before == 0) {
            place_piece(gs, 1, SHAPE_Z, 0, 6, 10);
        } else {
            gs.shape[1] = BOMB_SHAPE;
            gs.piece_column[1] = 6;
            gs.piece_row[1] = 10;
            draw_bomb(gs, 1, 6, 10);
        }
        gs.bombs = {2, c.bombs_before};
        gs.fall_ticks = {3, 8};
        gs.level_buffer[0] = 77;
        gs.next_shape = SHAPE_L;
        explode_on(0, 6, 4, 2);
        // Player 0's bomb and the barter square are gone from what becomes the right well; the
        // right player's piece went before the exchange.
        std::vector<std::string> new_left = rows({}, {"..22......", "3333333.33"});
        std::vector<std::string> new_right = rows({"..........", "..........", "..........", "1........."}, {"##.#######"});
        if (c.piece == SHAPE_L) {
            new_right[1] = "...222....";
            new_right[2] = "...2......";
        }
        EXPECT_EQ(well_text(0), new_left);
        EXPECT_EQ(well_text(1), new_right);
        expect_screen_shows_well(0);
        expect_screen_shows_well(1);
        EXPECT_EQ(gs.wells.at(0, 0, FLOOR_ROW), FLOOR_VALUE);
        EXPECT_EQ(gs.wells.at(1, 9, FLOOR_ROW), FLOOR_VALUE);
        EXPECT_EQ(gs.bombs[1], c.bombs_after);
        EXPECT_EQ(gs.shape[1], c.piece);
        EXPECT_EQ(gs.shape[0], BOMB_SHAPE);   // the firing player's next piece comes from his landing
        EXPECT_EQ(gs.bombs[0], 2);
        EXPECT_EQ(gs.fall_ticks, (std::array<int8_t, 2>{3, 8}));
        EXPECT_EQ(gs.level_buffer[0], 77);
        // Both reserves redrawn: the left shows one bomb, the right one when two are left.
        EXPECT_EQ(pixel(208 + 6, 59), 14);
        EXPECT_EQ(pixel(416 + 6, 59), c.bombs_after >= 2 ? 14 : 0);
        EXPECT_EQ(gs.topped_out_player, NO_PLAYER);
    }
}

TEST_F(BonusTest, BarterIntoAWellWithNoRoomTopsTheNeighbourOut)
{
    fill_well(0, {"....#....."});
    place_piece(gs, 1, SHAPE_I, 1, 0, 10);
    gs.next_shape = SHAPE_O;
    explode_on(0, 6, 7, 5);
    EXPECT_EQ(gs.topped_out_player, 1);
    EXPECT_EQ(gs.wells.at(1, 4, 0), 7);
}

TEST_F(BonusTest, XeroxCopiesTheNeighboursShapeOrGivesHimBombs)
{
    place_piece(gs, 1, SHAPE_T, 2, 4, 2);
    gs.copies = {0, 2};
    explode_on(0, 7, 1, 20);
    EXPECT_EQ(gs.copies[1], 2 + 5);
    EXPECT_EQ(gs.copies[0], 0);
    EXPECT_EQ(gs.bombs[1], 0);

    clear_wells();
    gs.shape[1] = BOMB_SHAPE;
    gs.bombs[1] = 2;
    gs.copies[1] = 0;
    explode_on(0, 7, 1, 20);
    EXPECT_EQ(gs.copies[1], 0);
    EXPECT_EQ(gs.bombs[1], 7);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pixel(416 - 16 * i + 6, 59), 14) << i;   // five bombs in the reserve
    }
}

}  // namespace
