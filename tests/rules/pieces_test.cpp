/*
 * Checks the piece rules on the fixture's game state, comparing well contents, drawn cell colours
 * and the piece fields in gs with written-out tables. Shift, turn and fall calls take player,
 * pivot, shape and rotation as arguments, redraw the cells and return a MoveResult. Moving the
 * pivot in gs is a separate step, so a test making several moves passes each new pivot itself or
 * goes through a helper that keeps gs in step. Spawning takes its shape from next_shape, which
 * both players share, or repeats the player's last shape while copies remain.
 */
#include <algorithm>

#include "game/rules/pieces.h"
#include "game/rules/random.h"
#include "game/rules/spawn.h"
#include "tests/rules/game_fixture.h"

namespace {

using PiecesTest = GameTest;

// Rows 7..12 of the well as the piece must show after each quarter turn, starting from its entry
// place moved eight rows down.
struct Turn {
    uint8_t rotation;
    int column;
    int row;
    std::vector<std::string> rows;
};
// The first entry is the piece as it spawned, eight rows lower, before any turn. The last entry
// repeats the first, which proves that the cycle closes: T goes through rotations 2, 1, 0, 3 and
// back to 2.
struct RotationCycle {
    uint8_t shape;
    std::vector<Turn> turns;
};

const RotationCycle ROTATION_CYCLES[] = {
    {SHAPE_I, {
        {0, 3, 9, {"..........", "..........", "...9999...", "..........", "..........", ".........."}},
        {1, 4, 8, {"..........", "....9.....", "....9.....", "....9.....", "....9.....", ".........."}},
        {0, 3, 9, {"..........", "..........", "...9999...", "..........", "..........", ".........."}},
    }},
    {SHAPE_O, {
        {0, 4, 8, {"..........", "....cc....", "....cc....", "..........", "..........", ".........."}},
        {0, 4, 8, {"..........", "....cc....", "....cc....", "..........", "..........", ".........."}},
    }},
    {SHAPE_T, {
        {2, 4, 10, {"..........", "..........", "...333....", "....3.....", "..........", ".........."}},
        {1, 5, 9, {"..........", "....3.....", "....33....", "....3.....", "..........", ".........."}},
        {0, 4, 8, {"..........", "....3.....", "...333....", "..........", "..........", ".........."}},
        {3, 3, 9, {"..........", "....3.....", "...33.....", "....3.....", "..........", ".........."}},
        {2, 4, 10, {"..........", "..........", "...333....", "....3.....", "..........", ".........."}},
    }},
    {SHAPE_J, {
        {2, 5, 10, {"..........", "..........", "...555....", ".....5....", "..........", ".........."}},
        {1, 5, 8, {"..........", "....55....", "....5.....", "....5.....", "..........", ".........."}},
        {0, 3, 8, {"..........", "...5......", "...555....", "..........", "..........", ".........."}},
        {3, 3, 10, {"..........", "....5.....", "....5.....", "...55.....", "..........", ".........."}},
        {2, 5, 10, {"..........", "..........", "...555....", ".....5....", "..........", ".........."}},
    }},
    {SHAPE_L, {
        {2, 3, 10, {"..........", "..........", "...222....", "...2......", "..........", ".........."}},
        {1, 5, 10, {"..........", "....2.....", "....2.....", "....22....", "..........", ".........."}},
        {0, 5, 8, {"..........", ".....2....", "...222....", "..........", "..........", ".........."}},
        {3, 3, 8, {"..........", "...22.....", "....2.....", "....2.....", "..........", ".........."}},
        {2, 3, 10, {"..........", "..........", "...222....", "...2......", "..........", ".........."}},
    }},
    {SHAPE_Z, {
        {0, 3, 8, {"..........", "...aa.....", "....aa....", "..........", "..........", ".........."}},
        {1, 5, 8, {"..........", ".....a....", "....aa....", "....a.....", "..........", ".........."}},
        {0, 3, 8, {"..........", "...aa.....", "....aa....", "..........", "..........", ".........."}},
    }},
    {SHAPE_S, {
        {0, 5, 8, {"..........", "....##....", "...##.....", "..........", "..........", ".........."}},
        {1, 5, 10, {"..........", "....#.....", "....##....", ".....#....", "..........", ".........."}},
        {0, 5, 8, {"..........", "....##....", "...##.....", "..........", "..........", ".........."}},
    }},
};

// The end iterator is exclusive, so begin + 13 stops after row 12 and six rows come back. The well
// passed in must have at least 13 rows.
std::vector<std::string> rows_7_to_12(const std::vector<std::string>& well)
{
    return {well.begin() + 7, well.begin() + 13};
}

// Lets the piece fall one row from where gs says it is. fall_piece only gets the pivot as a value,
// so the row is advanced here, and only when the move was done; otherwise the next call would
// start from a row the piece has already left.
MoveResult fall(GameState& gs, int p)
{
    const MoveResult result = fall_piece(gs, p, gs.piece_column[p], gs.piece_row[p], gs.shape[p], gs.rotation[p]);
    if (result == MoveResult::MOVE_DONE) {
        ++gs.piece_row[p];
    }
    return result;
}

// The well, the piece fields and the number of cells are compared before each turn, so a failure
// shows the state that the previous turn left behind.
TEST_F(PiecesTest, EveryShapeTurnsCounterClockwiseThroughItsRotations)
{
    for (const RotationCycle& cycle : ROTATION_CYCLES) {
        clear_wells();
        gs.next_shape = cycle.shape;
        ASSERT_EQ(spawn_piece(gs, 1), SPAWN_PLACED);
        // Entry pivots lie on rows 0 to 2, so eight falls bring them to rows 8 to 10. There every
        // rotation in the table fits inside the window of rows 7 to 12.
        for (int i = 0; i < 8; ++i) {
            ASSERT_EQ(fall(gs, 1), MoveResult::MOVE_DONE);
        }
        for (const Turn& turn : cycle.turns) {
            SCOPED_TRACE(testing::Message() << "shape " << int(cycle.shape) << " rotation " << int(turn.rotation));
            EXPECT_EQ(gs.rotation[1], turn.rotation);
            EXPECT_EQ(gs.piece_column[1], turn.column);
            EXPECT_EQ(gs.piece_row[1], turn.row);
            EXPECT_EQ(rows_7_to_12(well_text(1)), turn.rows);
            // The text comparison sees six rows only. Counting the cells of the whole well also
            // catches one left behind above or below them.
            EXPECT_EQ(occupied_cells(1).size(), 4u);
            // The turn is worked out from the old pivot and rotation, so apply_rotation has to
            // come after it, and only once the turn is known to be done. The last entry is turned
            // as well, so its rotation must succeed too.
            ASSERT_EQ(rotate_piece(gs, 1, gs.piece_column[1], gs.piece_row[1], gs.shape[1], gs.rotation[1]),
                      MoveResult::MOVE_DONE);
            apply_rotation(gs, 1);
        }
    }
}

TEST_F(PiecesTest, MovesRedrawTheCellsLeftAndEntered)
{
    place_piece(gs, 0, SHAPE_O, 0, 4, 10);
    // The O covers columns 4 and 5, so one step right leaves column 4 and enters column 6. Column
    // 5 belongs to both places and must stay filled.
    ASSERT_EQ(shift_piece_right(gs, 0, 4, 10, SHAPE_O, 0), MoveResult::MOVE_DONE);
    EXPECT_EQ(occupied_cells(0), (CellSet{{5, 10}, {6, 10}, {5, 11}, {6, 11}}));
    EXPECT_EQ(cell_colours(gs.well_origin[0], 4, 10), expected_cell_colours(0));
    EXPECT_EQ(cell_colours(gs.well_origin[0], 6, 11), expected_cell_colours(12));
    // The caller, not the operation, moves the pivot.
    EXPECT_EQ(gs.piece_column[0], 4);
    // The pivot passed is 5 although gs still says 4, because the cells now stand at columns 5 and
    // 6. The next call passes 4 for the same reason, and the fall after it passes 3.
    ASSERT_EQ(shift_piece_left(gs, 0, 5, 10, SHAPE_O, 0), MoveResult::MOVE_DONE);
    ASSERT_EQ(shift_piece_left(gs, 0, 4, 10, SHAPE_O, 0), MoveResult::MOVE_DONE);
    EXPECT_EQ(occupied_cells(0), (CellSet{{3, 10}, {4, 10}, {3, 11}, {4, 11}}));
    ASSERT_EQ(fall_piece(gs, 0, 3, 10, SHAPE_O, 0), MoveResult::MOVE_DONE);
    EXPECT_EQ(occupied_cells(0), (CellSet{{3, 11}, {4, 11}, {3, 12}, {4, 12}}));
    EXPECT_EQ(cell_colours(gs.well_origin[0], 3, 10), expected_cell_colours(0));
}

// Each case starts from a rebuilt well and makes one move. A refused move must leave the well text
// exactly as it was, with no cell of the piece erased on the way; a permitted one must change it.
TEST_F(PiecesTest, WallsFloorAndSquaresRefuseAMoveAndNothingChanges)
{
    enum class Op { LEFT, RIGHT, ROTATE, FALL };
    struct Case {
        const char* what;
        uint8_t shape;
        uint8_t rotation;
        // The pivot, not the leftmost cell. For a flat S the pivot is the upper right cell, so
        // column 2 already puts the piece against the left wall.
        int column;
        int row;
        Op op;
        MoveResult expected;
    };
    const Case cases[] = {
        {"I flat on row 23 cannot stand up into the floor", SHAPE_I, 0, 3, 23, Op::ROTATE, MoveResult::MOVE_BLOCKED},
        {"I upright in column 0 cannot lie down", SHAPE_I, 1, 0, 10, Op::ROTATE, MoveResult::MOVE_BLOCKED},
        {"I upright in column 8 cannot lie down", SHAPE_I, 1, 8, 10, Op::ROTATE, MoveResult::MOVE_BLOCKED},
        {"I upright in column 9 cannot lie down", SHAPE_I, 1, 9, 10, Op::ROTATE, MoveResult::MOVE_BLOCKED},
        {"I upright in column 1 lies down", SHAPE_I, 1, 1, 10, Op::ROTATE, MoveResult::MOVE_DONE},
        {"I upright in column 7 lies down", SHAPE_I, 1, 7, 10, Op::ROTATE, MoveResult::MOVE_DONE},
        {"T with its bar in column 0 cannot go left", SHAPE_T, 1, 1, 10, Op::LEFT, MoveResult::MOVE_BLOCKED},
        {"T with its bar in column 0 cannot turn", SHAPE_T, 1, 1, 10, Op::ROTATE, MoveResult::MOVE_BLOCKED},
        {"I flat at the left wall", SHAPE_I, 0, 0, 10, Op::LEFT, MoveResult::MOVE_BLOCKED},
        {"I flat at the right wall", SHAPE_I, 0, 6, 10, Op::RIGHT, MoveResult::MOVE_BLOCKED},
        {"I flat one short of the right wall", SHAPE_I, 0, 5, 10, Op::RIGHT, MoveResult::MOVE_DONE},
        {"S at the left wall", SHAPE_S, 0, 2, 10, Op::LEFT, MoveResult::MOVE_BLOCKED},
        {"Z at the right wall", SHAPE_Z, 0, 7, 10, Op::RIGHT, MoveResult::MOVE_BLOCKED},
        {"L upright at the right wall", SHAPE_L, 3, 8, 10, Op::RIGHT, MoveResult::MOVE_BLOCKED},
        {"J lying at the left wall turns", SHAPE_J, 0, 0, 10, Op::ROTATE, MoveResult::MOVE_DONE},
        {"J upright at the left wall cannot turn", SHAPE_J, 1, 1, 10, Op::ROTATE, MoveResult::MOVE_BLOCKED},
        {"O on the floor", SHAPE_O, 0, 4, 22, Op::FALL, MoveResult::MOVE_BLOCKED},
        {"O one above the floor", SHAPE_O, 0, 4, 21, Op::FALL, MoveResult::MOVE_DONE},
        {"I upright on the floor", SHAPE_I, 1, 0, 20, Op::FALL, MoveResult::MOVE_BLOCKED},
        {"T on the square under it", SHAPE_T, 2, 4, 15, Op::FALL, MoveResult::MOVE_BLOCKED},
        {"S upright into the square beside it", SHAPE_S, 1, 6, 18, Op::RIGHT, MoveResult::MOVE_BLOCKED},
        {"Z onto the bonus square under it", SHAPE_Z, 0, 1, 18, Op::FALL, MoveResult::MOVE_BLOCKED},
        {"L turning into a square", SHAPE_L, 2, 3, 19, Op::ROTATE, MoveResult::MOVE_BLOCKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Obstacles: a square under the T at (4, 16), one right of the S at (7, 18), a "to start"
        // bonus under the Z at (3, 20), and one in the L's way at (5, 19).
        fill_well(0, {});
        draw_cell(gs, 0, 4, 16, 12);
        draw_cell(gs, 0, 7, 18, 12);
        draw_cell(gs, 0, 3, 20, 105);
        // The L at (3, 19) would turn into (4, 17), (4, 18), (4, 19) and (5, 19). Only the last of
        // these is taken, so a single occupied cell must be enough to refuse the turn.
        draw_cell(gs, 0, 5, 19, 12);
        place_piece(gs, 0, c.shape, c.rotation, c.column, c.row);
        // Taken after both the obstacles and the piece are in place, so the comparison covers them
        // all.
        const std::vector<std::string> before = well_text(0);
        const int16_t reset_before = gs.reset_well_player;
        MoveResult result = MoveResult::MOVE_DONE;
        switch (c.op) {
        case Op::LEFT: result = shift_piece_left(gs, 0, c.column, c.row, c.shape, c.rotation); break;
        case Op::RIGHT: result = shift_piece_right(gs, 0, c.column, c.row, c.shape, c.rotation); break;
        case Op::ROTATE: result = rotate_piece(gs, 0, c.column, c.row, c.shape, c.rotation); break;
        case Op::FALL: result = fall_piece(gs, 0, c.column, c.row, c.shape, c.rotation); break;
        }
        EXPECT_EQ(result, c.expected);
        if (c.expected == MoveResult::MOVE_BLOCKED) {
            EXPECT_EQ(well_text(0), before);
        } else {
            EXPECT_NE(well_text(0), before);
        }
        EXPECT_EQ(gs.reset_well_player, reset_before);   // a normal piece sets nothing off
    }
}

TEST_F(PiecesTest, EraseEmptiesThePieceCells)
{
    place_piece(gs, 1, SHAPE_J, 3, 4, 12);
    // A lone cell away from the piece, which the erase must leave alone.
    draw_cell(gs, 1, 0, 23, 7);
    erase_piece(gs, 1, 4, 12, SHAPE_J, 3);
    EXPECT_EQ(occupied_cells(1), (CellSet{{0, 23}}));
    // The upright J with its pivot at (4, 12) has its top cell at (5, 10). The screen must be
    // cleared there as well as the grid.
    EXPECT_EQ(cell_colours(gs.well_origin[1], 5, 10), expected_cell_colours(0));
    // The bomb is its pivot alone.
    draw_cell(gs, 1, 6, 6, 12);
    // This cell lies directly below the bomb's pivot. It must survive the erase, even though a
    // rotation of 2 is passed along with the bomb.
    draw_cell(gs, 1, 6, 7, 12);
    erase_piece(gs, 1, 6, 6, BOMB_SHAPE, 2);
    EXPECT_EQ(occupied_cells(1), (CellSet{{0, 23}, {6, 7}}));
}

TEST_F(PiecesTest, SpawnEntersEachShapeAtItsPlaceInItsColour)
{
    struct Case {
        uint8_t shape;
        CellSet cells;
        int column, row;
        uint8_t rotation;
        uint8_t colour;
    };
    // T, J and L enter in rotation 2, with the flat side up, and the others in rotation 0. The
    // last number is both the value stored in the grid and the colour drawn.
    const Case cases[] = {
        {SHAPE_I, {{3, 1}, {4, 1}, {5, 1}, {6, 1}}, 3, 1, 0, 9},
        {SHAPE_O, {{4, 0}, {5, 0}, {4, 1}, {5, 1}}, 4, 0, 0, 12},
        {SHAPE_T, {{3, 1}, {4, 1}, {5, 1}, {4, 2}}, 4, 2, 2, 3},
        {SHAPE_J, {{3, 1}, {4, 1}, {5, 1}, {5, 2}}, 5, 2, 2, 5},
        {SHAPE_L, {{3, 1}, {4, 1}, {5, 1}, {3, 2}}, 3, 2, 2, 2},
        {SHAPE_Z, {{3, 0}, {4, 0}, {4, 1}, {5, 1}}, 3, 0, 0, 10},
        {SHAPE_S, {{4, 0}, {5, 0}, {3, 1}, {4, 1}}, 5, 0, 0, 7},
    };
    for (const Case& c : cases) {
        // All seven entry places include cell (4, 1), so a piece left over from the case before
        // would block the next spawn.
        clear_wells();
        gs.next_shape = c.shape;
        ASSERT_EQ(spawn_piece(gs, 0), SPAWN_PLACED);
        EXPECT_EQ(gs.shape[0], c.shape);
        EXPECT_EQ(occupied_cells(0), c.cells);
        EXPECT_EQ(gs.piece_column[0], c.column);
        EXPECT_EQ(gs.piece_row[0], c.row);
        EXPECT_EQ(gs.rotation[0], c.rotation);
        for (const auto& [column, row] : c.cells) {
            EXPECT_EQ(gs.wells.at(0, column, row), c.colour);
            EXPECT_EQ(cell_colours(gs.well_origin[0], column, row), expected_cell_colours(c.colour));
        }
    }
}

TEST_F(PiecesTest, SpawnIsRefusedWhenAnEntryCellIsTaken)
{
    // These are the four cells T enters on. Each is blocked alone in turn, so a spawn that checked
    // only some of them would fail here.
    const std::pair<int, int> entry_cells[] = {{3, 1}, {4, 1}, {5, 1}, {4, 2}};
    for (const auto& [column, row] : entry_cells) {
        clear_wells();
        draw_cell(gs, 0, column, row, 100);
        // Values that differ from T's entry pivot (4, 2) and rotation 2, so that a refused spawn
        // which still wrote these fields would be noticed.
        gs.shape[0] = SHAPE_I;
        gs.piece_column[0] = 7;
        gs.piece_row[0] = 19;
        gs.rotation[0] = 1;
        gs.next_shape = SHAPE_T;
        ASSERT_EQ(spawn_piece(gs, 0), SPAWN_BLOCKED);
        // Only the obstacle is left: no part of the refused piece has been drawn.
        EXPECT_EQ(occupied_cells(0), (CellSet{{column, row}}));
        EXPECT_EQ(gs.shape[0], SHAPE_T);   // the shape is taken all the same
        EXPECT_EQ(gs.piece_column[0], 7);
        EXPECT_EQ(gs.piece_row[0], 19);
        EXPECT_EQ(gs.rotation[0], 1);
    }
    // Cells around the entry place do not matter.
    clear_wells();
    // Both cells touch T's entry place without belonging to it.
    draw_cell(gs, 0, 4, 0, 12);
    draw_cell(gs, 0, 3, 2, 12);
    gs.next_shape = SHAPE_T;
    EXPECT_EQ(spawn_piece(gs, 0), SPAWN_PLACED);
}

// Lists the first count draws below n that a generator in this state should give. The state is a
// copy and gs is not involved, so calling this uses up none of the game's own draws.
std::vector<int> expected_draws(uint32_t state, int n, int count)
{
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(expected_below(state, n));
    }
    return draws;
}

// A spawn hands next_shape to the player and draws its replacement. Player 0 gets the L and the
// first draw becomes next; player 1 then gets that first draw, and the second one is left waiting.
TEST_F(PiecesTest, BothPlayersTakeTheirShapesFromOneSharedSequence)
{
    seed_random(gs, 4321);
    const std::vector<int> draws = expected_draws(4321, 7, 4);
    gs.next_shape = SHAPE_L;
    spawn_piece(gs, 0);
    spawn_piece(gs, 1);
    EXPECT_EQ(gs.shape[0], SHAPE_L);
    EXPECT_EQ(gs.shape[1], draws[0]);
    EXPECT_EQ(gs.next_shape, draws[1]);
}

TEST_F(PiecesTest, CopiesRepeatTheShapeWhileTheOtherPlayerStillDrawsNewOnes)
{
    seed_random(gs, 99);
    const std::vector<int> draws = expected_draws(99, 7, 3);
    // With copies above zero, a spawn repeats the player's present shape and counts copies down by
    // one. The shape must therefore be set beforehand, since next_shape is not used.
    gs.shape[0] = SHAPE_Z;
    gs.copies[0] = 3;
    gs.next_shape = SHAPE_O;
    draw_preview(gs, SHAPE_O);
    for (int i = 0; i < 3; ++i) {
        // The Z of the round before still stands on its entry cells and would block this spawn.
        clear_wells();
        ASSERT_EQ(spawn_piece(gs, 0), SPAWN_PLACED);
        EXPECT_EQ(gs.shape[0], SHAPE_Z);
        EXPECT_EQ(occupied_cells(0), (CellSet{{3, 0}, {4, 0}, {4, 1}, {5, 1}}));
        EXPECT_EQ(gs.next_shape, SHAPE_O);
        // Cell (1, 1) is part of the O in the box, so colour 12 there shows that the preview still
        // holds the untouched next shape.
        EXPECT_EQ(cell_colours(gs.well_origin[PREVIEW_BOARD], 1, 1), expected_cell_colours(12));
    }
    EXPECT_EQ(gs.copies[0], 0);
    // next_shape is shared: the other player's spawn draws a new one and redraws the box.
    gs.copies[0] = 1;
    spawn_piece(gs, 1);
    EXPECT_EQ(gs.shape[1], SHAPE_O);
    // This is the first draw of the sequence, which proves that the three repeated spawns took
    // none.
    EXPECT_EQ(gs.next_shape, draws[0]);
    EXPECT_EQ(gs.copies[0], 1);
    clear_wells();
    spawn_piece(gs, 0);   // the last copy
    EXPECT_EQ(gs.shape[0], SHAPE_Z);
    clear_wells();
    spawn_piece(gs, 0);
    // With the copies used up, player 0 is back on the shared sequence and takes the shape drawn
    // during player 1's spawn.
    EXPECT_EQ(gs.shape[0], draws[0]);
    EXPECT_EQ(gs.next_shape, draws[1]);
}

TEST_F(PiecesTest, PreviewBoxShowsTheNextShape)
{
    struct Case {
        uint8_t shape;
        std::vector<std::string> box;   // rows 0 and 1, columns 0..3
    };
    // The box has its own layout, which need not match the entry position: J and L lie here with
    // the flat side down but enter the well with it up. The bomb leaves the box empty.
    const Case cases[] = {
        {SHAPE_I, {"9999", "...."}}, {SHAPE_O, {"cc..", "cc.."}}, {SHAPE_T, {"333.", ".3.."}},
        {SHAPE_J, {"5...", "555."}}, {SHAPE_L, {"..2.", "222."}}, {SHAPE_Z, {"aa..", ".aa."}},
        {SHAPE_S, {".##.", "##.."}}, {BOMB_SHAPE, {"....", "...."}},
    };
    const WellGrid wells_before = gs.wells;
    for (const Case& c : cases) {
        draw_preview(gs, SHAPE_I);   // something to wipe first
        draw_preview(gs, c.shape);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 4; ++column) {
                const char cell = c.box[row][column];
                // Turns a table character back into a colour: c gives 'c' - 'a' + 10 = 12, and a
                // digit gives its own value.
                const uint8_t colour = cell == '.' ? 0 : cell == '#' ? 7 : static_cast<uint8_t>(cell <= '9' ? cell - '0' : cell - 'a' + 10);
                EXPECT_EQ(cell_colours(9076, column, row), expected_cell_colours(colour))
                    << int(c.shape) << " " << column << "," << row;
            }
        }
    }
    // The preview is only drawn; nothing of it may reach the stored wells.
    EXPECT_EQ(gs.wells.cells, wells_before.cells);
    // The box is x 288..351, y 113..140.
    draw_preview(gs, SHAPE_I);
    // Squares leave a one-pixel border, so the first coloured pixel is at 288 + 1, and the last
    // one of the fourth cell, which starts at 336, is at 336 + 14 = 350.
    EXPECT_EQ(pixel(289, 114), 9);
    EXPECT_EQ(pixel(350, 114), 9);
}

}  // namespace
