/*
 * Drives a bomb through the move functions and checks what it does at walls, on the floor, in
 * empty cells and against squares. The tests put the bomb in the shared game state, make a move,
 * then compare the returned MoveResult with the well and the screen. A bomb is drawn but never
 * stored in the well, so its place is read from a pixel and the squares from occupied_cells.
 */
#include "game/rules/bonus.h"
#include "game/rules/pieces.h"
#include "tests/rules/game_fixture.h"

namespace {

class BombTest : public GameTest {
protected:
    // The bomb as the play loop holds it, drawn where it stands.
    void place_bomb(int player, int column, int row)
    {
        gs.shape[player] = BOMB_SHAPE;
        gs.piece_column[player] = static_cast<int16_t>(column);
        gs.piece_row[player] = static_cast<int16_t>(row);
        draw_bomb(gs, player, column, row);
    }
    bool bomb_drawn_at(int player, int column, int row) const
    {
        // Line 3 of the ball: pixels 3..11 yellow on a cleared cell.
        const int x = (gs.well_origin[player] % 80) * 8 + column * 16;
        return pixel(x + 5, row * 14 + 3) == 14;
    }
};

TEST_F(BombTest, AtTheWallItStaysAndIntoASquareItDestroysIt)
{
    place_bomb(0, 0, 5);
    EXPECT_EQ(shift_piece_left(gs, 0, 0, 5, BOMB_SHAPE, 0), MoveResult::MOVE_AT_WALL);
    EXPECT_TRUE(bomb_drawn_at(0, 0, 5));
    place_bomb(1, 9, 5);
    EXPECT_EQ(shift_piece_right(gs, 1, 9, 5, BOMB_SHAPE, 0), MoveResult::MOVE_AT_WALL);
    EXPECT_TRUE(bomb_drawn_at(1, 9, 5));

    // Two stacked squares show that the bomb takes just the one in its own row: (8, 6) has to
    // remain.
    draw_cell(gs, 1, 8, 5, 12);
    draw_cell(gs, 1, 8, 6, 12);
    EXPECT_EQ(shift_piece_left(gs, 1, 9, 5, BOMB_SHAPE, 0), MoveResult::MOVE_BLOCKED);
    EXPECT_EQ(occupied_cells(1), (CellSet{{8, 6}}));
    EXPECT_FALSE(bomb_drawn_at(1, 9, 5));
    expect_screen_shows_well(1);
}

TEST_F(BombTest, MovesIntoEmptyCellsAndTurnsInPlace)
{
    place_bomb(0, 4, 0);
    EXPECT_EQ(fall_piece(gs, 0, 4, 0, BOMB_SHAPE, 0), MoveResult::MOVE_DONE);
    EXPECT_TRUE(bomb_drawn_at(0, 4, 1));
    EXPECT_FALSE(bomb_drawn_at(0, 4, 0));
    EXPECT_EQ(shift_piece_right(gs, 0, 4, 1, BOMB_SHAPE, 0), MoveResult::MOVE_DONE);
    EXPECT_TRUE(bomb_drawn_at(0, 5, 1));
    EXPECT_EQ(shift_piece_left(gs, 0, 5, 1, BOMB_SHAPE, 0), MoveResult::MOVE_DONE);
    EXPECT_TRUE(bomb_drawn_at(0, 4, 1));
    EXPECT_EQ(rotate_piece(gs, 0, 4, 1, BOMB_SHAPE, 0), MoveResult::MOVE_DONE);
    EXPECT_TRUE(bomb_drawn_at(0, 4, 1));
    EXPECT_TRUE(occupied_cells(0).empty());   // never stored
}

TEST_F(BombTest, ASquareOnTheEntryCellGoesSilentlyOnTheFirstMove)
{
    // 104 is kind 4, the lottery, which would put new squares in both wells if it went off.
    draw_cell(gs, 0, 4, 0, 104);
    gs.shape[0] = BOMB_SHAPE;   // entered at (4, 0), not drawn
    EXPECT_EQ(fall_piece(gs, 0, 4, 0, BOMB_SHAPE, 0), MoveResult::MOVE_DONE);
    EXPECT_TRUE(occupied_cells(0).empty());
    EXPECT_TRUE(occupied_cells(1).empty());   // no lottery
}

TEST_F(BombTest, OnTheBottomRowItLeavesTheWellAndTheFloorStays)
{
    draw_cell(gs, 0, 3, 22, 5);
    place_bomb(0, 3, 23);
    EXPECT_EQ(fall_piece(gs, 0, 3, 23, BOMB_SHAPE, 0), MoveResult::MOVE_BLOCKED);
    EXPECT_EQ(occupied_cells(0), (CellSet{{3, 22}}));
    EXPECT_EQ(gs.wells.at(0, 3, FLOOR_ROW), FLOOR_VALUE);
    EXPECT_FALSE(bomb_drawn_at(0, 3, 23));
}

TEST_F(BombTest, FallingOntoASquareDestroysItAndOnlyABonusActs)
{
    struct Case {
        uint8_t target;
        int16_t bombs_after;
    };
    // "3 bombs" acts for the bomb's own player; coloured squares set nothing off.
    for (const Case c : {Case{12, 1}, Case{15, 1}, Case{102, 4}}) {
        // Wells and bomb counts would carry over from the pass before. 102 is kind 2, so one bomb
        // becomes 1 + 3 = 4.
        clear_wells();
        gs.bombs = {1, 1};
        draw_cell(gs, 1, 6, 12, c.target);
        place_bomb(1, 6, 11);
        EXPECT_EQ(fall_piece(gs, 1, 6, 11, BOMB_SHAPE, 0), MoveResult::MOVE_BLOCKED);
        EXPECT_TRUE(occupied_cells(1).empty());
        EXPECT_FALSE(bomb_drawn_at(1, 6, 11));
        EXPECT_EQ(gs.bombs[1], c.bombs_after) << int(c.target);
        EXPECT_EQ(gs.bombs[0], 1);
        expect_screen_shows_well(1);
    }
}

}  // namespace
