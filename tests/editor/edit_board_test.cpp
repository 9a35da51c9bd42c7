/*
 * Drives the level editor's board drawing on a headless machine and checks it by reading single
 * pixels back. Each test draws cells, grid lines, frame, cursor mark or palette through the
 * functions of edit_board.h, then compares blocks of 16 by 14 colours with blocks built here.
 * Drawing goes to the global machine's video memory, while cell values go to the grid passed in,
 * so several tests check both. The machine must be booted and in its graphics mode before anything
 * is drawn.
 */
#include "editor/edit_board.h"

#include <gtest/gtest.h>

#include "common/well_cell.h"
#include "platform/headless/headless_backend.h"

namespace {

class EditBoardTest : public ::testing::Test {
protected:
    // The mode is set after the boot because it goes through machine(). Tests expect 0 wherever
    // they drew nothing, so they depend on starting from a blank screen.
    void SetUp() override
    {
        boot_machine(backend);
        machine().video.set_mode(0x10);
    }
    uint8_t pixel(int x, int y) const { return machine().video.planar.pixel(x, y); }
    // Colours of cell (c, r) of the editor's board, 14 lines of 16.
    std::vector<uint8_t> cell(int column, int row) const
    {
        std::vector<uint8_t> colours;
        for (int line = 0; line < 14; ++line) {
            for (int x = 0; x < 16; ++x) {
                colours.push_back(pixel(16 + 16 * column + x, 3 + 14 * row + line));
            }
        }
        return colours;
    }

    HeadlessBackend backend;
    EditGrid grid;
};

// A coloured square: the colour inside a one-pixel black border.
std::vector<uint8_t> square(uint8_t colour)
{
    std::vector<uint8_t> colours(16 * 14, 0);
    for (int line = 1; line <= 12; ++line) {
        for (int x = 1; x <= 14; ++x) {
            colours[line * 16 + x] = colour;
        }
    }
    return colours;
}

TEST_F(EditBoardTest, CellsOfTheLevelGoIntoTheGridAndThePaletteDoesNot)
{
    redraw_cell(grid, 3, 7, 12);
    redraw_cell(grid, 9, 23, 101);
    redraw_cell(grid, PALETTE_COLUMN, 7, 5);
    EXPECT_EQ(grid.at(3, 7), 12);
    // The grid is stored column by column, 24 rows to a column: (3, 7) is index 79.
    EXPECT_EQ(grid.cells[3 * 24 + 7], 12);
    EXPECT_EQ(grid.at(9, 23), 101);
    // Two of the 240 cells were filled; a third missing zero would mean the palette draw had been
    // stored.
    EXPECT_EQ(std::count(grid.cells.begin(), grid.cells.end(), 0), 238);
    EXPECT_EQ(cell(3, 7), square(12));
    EXPECT_EQ(cell(PALETTE_COLUMN, 7), square(5));
}

// The question mark on a blue tile: white where it covers the tile, yellow where it does not.
TEST_F(EditBoardTest, IndefiniteIsAQuestionMarkOnBlue)
{
    constexpr uint8_t LEFT[14] = {0x00, 0x01, 0x02, 0x02, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    constexpr uint8_t RIGHT[14] = {0x00, 0xC0, 0x20, 0x20, 0x20, 0x40, 0x80, 0x80, 0x80, 0x80, 0x00, 0x80, 0x00, 0x00};
    redraw_cell(grid, 4, 10, BONUS_INDEFINITE);
    std::vector<uint8_t> expected;
    for (int line = 0; line < 14; ++line) {
        for (int x = 0; x < 16; ++x) {
            const uint8_t byte = x < 8 ? LEFT[line] : RIGHT[line];
            const bool picture = (byte & (0x80 >> (x % 8))) != 0;
            const bool tile = line >= 1 && line <= 12 && x % 8 != 0;
            expected.push_back(picture ? (tile ? 15 : 14) : (tile ? 1 : 0));
        }
    }
    EXPECT_EQ(cell(4, 10), expected);
    EXPECT_EQ(grid.at(4, 10), BONUS_INDEFINITE);
}

// The vertical lines are set bit by bit in each plane: the rest of the byte keeps its colours.
TEST_F(EditBoardTest, GridLinesAreWhiteAndLeaveTheCellsTheirColours)
{
    redraw_cell(grid, 3, 5, 12);
    redraw_cell(grid, 4, 5, 101);
    // Taken before the lines are drawn, so that only the top line and the right column may differ
    // afterwards.
    const std::vector<uint8_t> bonus = cell(4, 5);
    draw_grid_lines();
    std::vector<uint8_t> expected = square(12);
    std::vector<uint8_t> expected_bonus = bonus;
    for (int x = 0; x < 16; ++x) {
        expected[x] = 15;
        expected_bonus[x] = 15;
    }
    for (int line = 0; line < 14; ++line) {
        expected[line * 16 + 15] = 15;
        expected_bonus[line * 16 + 15] = 15;
    }
    EXPECT_EQ(cell(3, 5), expected);
    EXPECT_EQ(cell(4, 5), expected_bonus);
    // Tops of rows 0, 1 and 23: 3 + 14 * 23 = 325.
    for (int line : {3, 17, 325}) {
        for (int x = 16; x < 176; ++x) {
            EXPECT_EQ(pixel(x, line), 15) << x << "," << line;
        }
    }
    for (int line = 3; line <= 338; ++line) {
        EXPECT_EQ(pixel(31 + 16 * 9, line), 15) << line;
        // Vertical lines run along the right edge of a cell, the last at x 175. The well's left
        // edge has none, so x 16 is white only where a horizontal line crosses it.
        EXPECT_EQ(pixel(16, line), line % 14 == 3 ? 15 : 0) << line;
    }
    EXPECT_EQ(pixel(31, 339), 0);
    EXPECT_EQ(pixel(31, 2), 0);
    EXPECT_EQ(pixel(176, 3), 0);
}

TEST_F(EditBoardTest, TheFrameIsDottedLightBlueBesideAndUnderTheWell)
{
    draw_editor_frame();
    for (int line : {3, 200, 338}) {
        for (int x = 8; x < 16; ++x) {
            EXPECT_EQ(pixel(x, line), x % 2 == 1 ? 9 : 0) << x << "," << line;
            EXPECT_EQ(pixel(x + 168, line), x % 2 == 1 ? 9 : 0) << x << "," << line;
        }
        EXPECT_EQ(pixel(100, line), 0);
    }
    for (int line : {339, 345}) {
        for (int x = 8; x < 184; ++x) {
            EXPECT_EQ(pixel(x, line), x % 2 == 1 ? 9 : 0) << x << "," << line;
        }
    }
    EXPECT_EQ(pixel(9, 2), 0);
    EXPECT_EQ(pixel(9, 346), 0);
}

TEST_F(EditBoardTest, TheCursorMarkIsWhiteInTheMiddleAndTheNextDrawRemovesIt)
{
    redraw_cell(grid, 2, 4, 5);
    draw_cursor_mark(2, 4);
    std::vector<uint8_t> expected = square(5);
    // The mark covers the full width of two lines, black outside its four white pixels, so the
    // square's colour is lost there until the cell is redrawn.
    for (int line = 7; line <= 8; ++line) {
        for (int x = 0; x < 16; ++x) {
            expected[line * 16 + x] = x >= 6 && x <= 9 ? 15 : 0;
        }
    }
    EXPECT_EQ(cell(2, 4), expected);
    redraw_cell(grid, 2, 4, 5);
    EXPECT_EQ(cell(2, 4), square(5));
}

// The last palette square reaches below the screen: its top 11 lines show, the rest is dropped.
TEST_F(EditBoardTest, ThePaletteShowsTheColoursAndTheBonusSquaresDownToTheScreensEdge)
{
    draw_palette(grid);
    for (int palette_row = 1; palette_row < 16; ++palette_row) {
        EXPECT_EQ(cell(PALETTE_COLUMN, palette_row), square(static_cast<uint8_t>(palette_row))) << palette_row;
    }
    EXPECT_EQ(cell(PALETTE_COLUMN, 0), std::vector<uint8_t>(16 * 14, 0));
    EXPECT_EQ(palette_value(16), BONUS_CUT_ROW);
    EXPECT_EQ(palette_value(24), BONUS_INDEFINITE);
    EXPECT_EQ(pixel(209, 340), 1);   // line 1 of the last square: blue tile
    EXPECT_EQ(pixel(209, 349), 1);   // line 10
    for (int x = 0; x < 640; ++x) {
        EXPECT_EQ(pixel(x, 0), 0) << x;   // nothing wrapped round to the top
    }
    // draw_palette takes the grid but must leave all its cells empty.
    EXPECT_EQ(std::count(grid.cells.begin(), grid.cells.end(), 0), 240);
}

}  // namespace
