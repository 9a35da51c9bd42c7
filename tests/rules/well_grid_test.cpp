#include <algorithm>
#include <cstring>

#include "common/screen.h"
#include "common/well_cell.h"
#include "game/rules/well_grid.h"
#include "tests/rules/game_fixture.h"

namespace {

using WellGridTest = GameTest;

TEST_F(WellGridTest, GridIsColumnMajorWithTheFloorLast)
{
    draw_cell(gs, 1, 3, 7, 5);
    EXPECT_EQ(gs.wells.cells[250 + 3 * 25 + 7], 5);
    EXPECT_EQ(gs.wells.cells[24], FLOOR_VALUE);   // player 0, column 0, row 24
}

TEST_F(WellGridTest, CellsOfEveryKindLookAsDrawnOnAClearedCell)
{
    struct Case {
        int board;
        int column;
        int row;
        uint8_t value;
    };
    const Case cases[] = {
        {0, 0, 0, 12}, {0, 9, 23, 9}, {1, 4, 11, 15}, {1, 0, 5, 1},
        {0, 2, 3, 100}, {0, 3, 3, 101}, {0, 4, 3, 102}, {0, 5, 3, 103},
        {1, 2, 20, 104}, {1, 3, 20, 105}, {1, 4, 20, 106}, {1, 5, 20, 107},
        {PREVIEW_BOARD, 3, 1, 10}, {PREVIEW_BOARD, 0, 0, 103},
        // Values no editor writes: squares in the colour of the low four bits (white for none),
        // bonus tiles without a picture.
        {0, 6, 3, 16}, {0, 7, 3, 96}, {0, 8, 3, 99}, {1, 6, 20, 109}, {1, 7, 20, 255},
    };
    for (const Case& c : cases) {
        draw_cell(gs, c.board, c.column, c.row, 0);
        draw_cell(gs, c.board, c.column, c.row, c.value);
        EXPECT_EQ(cell_colours(gs.well_origin[c.board], c.column, c.row), expected_cell_colours(c.value))
            << "board " << c.board << " value " << int(c.value);
    }
}

TEST_F(WellGridTest, ColourSquareWritesOnlyItsOwnPlanesInsideTheBorder)
{
    // Light red (12) is planes 2 and 3; a cell of colour 3 underneath must keep planes 0 and 1.
    draw_cell(gs, 0, 1, 1, 3);
    draw_cell(gs, 0, 1, 1, 12);
    const int32_t base = 2 + 1120 + 2;
    for (int line = 0; line < 14; ++line) {
        const bool inside = line >= 1 && line <= 12;
        for (int plane = 0; plane < 4; ++plane) {
            EXPECT_EQ(screen().plane_byte(plane, base + line * 80), inside ? 0x7F : 0) << line << " " << plane;
            EXPECT_EQ(screen().plane_byte(plane, base + line * 80 + 1), inside ? 0xFE : 0) << line << " " << plane;
        }
    }
}

TEST_F(WellGridTest, BonusSquareHasTheTileOnPlaneZeroAndThePictureAbove)
{
    // The Xerox picture written out, so that the table itself is checked too.
    const uint8_t left[14] = {0x00, 0x00, 0x0C, 0x8F, 0xCF, 0x7F, 0x3F, 0x1C, 0x1F, 0x0F, 0x0C, 0x0F, 0x0F, 0x04};
    const uint8_t right[14] = {0x00, 0x00, 0x1E, 0xFE, 0xFE, 0xFE, 0xFE, 0x06, 0xFE, 0xFE, 0x06, 0xFE, 0xFE, 0x04};
    draw_cell(gs, 1, 0, 0, 107);
    const int32_t base = 58;
    for (int line = 0; line < 14; ++line) {
        const uint8_t tile = line >= 1 && line <= 12 ? 0x7F : 0;
        EXPECT_EQ(screen().plane_byte(0, base + line * 80), tile);
        EXPECT_EQ(screen().plane_byte(0, base + line * 80 + 1), tile);
        for (int plane = 1; plane < 4; ++plane) {
            EXPECT_EQ(screen().plane_byte(plane, base + line * 80), left[line]);
            EXPECT_EQ(screen().plane_byte(plane, base + line * 80 + 1), right[line]);
        }
    }
}

TEST_F(WellGridTest, ColumnsOutsideTheWellChangeNothingAndThePreviewStoresNothing)
{
    const WellGrid before = gs.wells;
    const PlanarScreen screen_before = screen();
    for (const int column : {-1, 10}) {
        draw_cell(gs, 0, column, 5, 12);
        draw_cell(gs, 1, column, 5, 103);
    }
    EXPECT_EQ(gs.wells.cells, before.cells);
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            ASSERT_EQ(screen().pixel(x, y), screen_before.pixel(x, y)) << x << "," << y;
        }
    }
    draw_cell(gs, PREVIEW_BOARD, 1, 1, 12);
    EXPECT_EQ(gs.wells.cells, before.cells);
    EXPECT_EQ(pixel(288 + 16 + 5, 113 + 14 + 5), 12);
}

TEST_F(WellGridTest, BombIsYellowOnAClearedCellAndLeavesPlaneZero)
{
    draw_cell(gs, 0, 4, 0, 1);   // a blue square underneath shows through plane 0
    draw_bomb(gs, 0, 4, 0);
    const uint8_t left[14] = {0x00, 0x07, 0x1F, 0x1F, 0x1F, 0x1F, 0x0F, 0x07, 0x07, 0x07, 0x07, 0x03, 0x01, 0x00};
    const uint8_t right[14] = {0x00, 0xC0, 0xF0, 0xF0, 0xF0, 0xF0, 0xE0, 0xC0, 0xC0, 0xC0, 0xC0, 0x80, 0x00, 0x00};
    for (int line = 0; line < 14; ++line) {
        const uint8_t tile_left = line >= 1 && line <= 12 ? 0x7F : 0;
        EXPECT_EQ(screen().plane_byte(0, 2 + 8 + line * 80), tile_left);
        for (int plane = 1; plane < 4; ++plane) {
            EXPECT_EQ(screen().plane_byte(plane, 2 + 8 + line * 80), left[line]);
            EXPECT_EQ(screen().plane_byte(plane, 2 + 8 + line * 80 + 1), right[line]);
        }
    }
    EXPECT_EQ(gs.wells.at(0, 4, 0), 1);   // drawn only
    draw_bomb(gs, 1, 0, 0);
    EXPECT_EQ(pixel(464 + 6, 3), 14);
}

TEST_F(WellGridTest, FrameIsDottedLightBlueOnBothSidesAndUnderTheWell)
{
    // Something under the frame must be wiped, not mixed.
    select_planes(ALL_PLANES);
    for (int32_t offset = 0; offset < 28000; ++offset) {
        put_screen_byte(offset, 0xFF);
    }
    draw_well_frame(gs, 1);
    auto dotted = [&](int x, int y) { return pixel(x, y) == (x % 2 == 1 ? 9 : 0); };
    for (int y = 0; y < 336; ++y) {
        for (int x = 456; x < 464; ++x) {
            ASSERT_TRUE(dotted(x, y)) << x << "," << y;
            ASSERT_TRUE(dotted(x + 168, y)) << x + 168 << "," << y;
        }
        ASSERT_EQ(pixel(464, y), 15);   // the well itself is untouched
        ASSERT_EQ(pixel(623, y), 15);
    }
    for (int y = 336; y < 343; ++y) {
        for (int x = 456; x < 632; ++x) {
            // Empty names are drawn over nothing: the bar stays whole.
            ASSERT_TRUE(dotted(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(pixel(455, 100), 15);
    EXPECT_EQ(pixel(632, 340), 15);
    EXPECT_EQ(pixel(300, 340), 15);   // the other well's frame is not drawn
}

TEST_F(WellGridTest, NamesAreCentredUnderBothWells)
{
    struct Case {
        const char* name;
        int left_start_byte;   // where the left player's name starts; the right one's is 56 further
    };
    const Case cases[] = {{"", 0}, {"A", 12}, {"AB", 11}, {"ABCDE", 10}, {"ABCDEFGHIJKL", 6}, {"ABCDEFGHIJKLM", 6},
                           {"ABCDEFGHIJKLMN", 6}};   // 14 bytes, no NUL of its own
    for (const Case& c : cases) {
        // White under the wells, so that the cleared character cells show.
        select_planes(ALL_PLANES);
        for (int32_t offset = 336 * 80; offset < 350 * 80; ++offset) {
            put_screen_byte(offset, 0xFF);
        }
        for (auto& player : gs.players) {
            std::fill(std::begin(player.name), std::end(player.name), 0);
            std::copy(c.name, c.name + std::strlen(c.name), player.name);
        }
        draw_well_frame(gs, 0);
        const int length = static_cast<int>(std::strlen(c.name));
        if (length == 0) {
            for (int x = 0; x < 640; ++x) {
                ASSERT_EQ(pixel(x, 349), 15) << x;
            }
            continue;
        }
        for (const int start : {c.left_start_byte, c.left_start_byte + 56}) {
            // Line 349 lies below the frame's bar: only the names touch it.
            EXPECT_EQ(pixel(start * 8 - 1, 349), 15) << c.name;
            EXPECT_EQ(pixel(start * 8, 349), 0) << c.name;
            EXPECT_EQ(pixel((start + length) * 8 - 1, 349), 0) << c.name;
            EXPECT_EQ(pixel((start + length) * 8, 349), 15) << c.name;
            // The glyph of 'A' in colour 7: ink at pixels 3 and 4 of its glyph row 2.
            EXPECT_EQ(pixel(start * 8 + 3, 338), 7) << c.name;
            EXPECT_EQ(pixel(start * 8 + 2, 338), 0) << c.name;
        }
        // The name is drawn over the dotted bar; the bar goes on beside it.
        EXPECT_EQ(pixel(c.left_start_byte * 8 - 1, 336), 9) << c.name;
    }
}

}  // namespace
