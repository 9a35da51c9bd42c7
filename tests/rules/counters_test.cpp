/*
 * Checks the side displays pixel by pixel: scores, level number, speed digits, bomb reserve, goal
 * line, sight and score panels. Most tests first paint the area in a known colour, then call a
 * drawing function and read the screen back, so both what was drawn and what was left alone can be
 * told. Digits are recognised by comparing whole pictures with the fixture's own test digits, and
 * speed characters with the fixture's glyphs.
 */
#include "common/screen.h"
#include "common/well_cell.h"
#include "game/rules/counters.h"
#include "game/rules/indicators.h"
#include "tests/rules/game_fixture.h"

namespace {

// The three markers are negative so that they cannot be mistaken for a digit 0 to 9 returned by
// shown().
constexpr int PANEL = -1;   // the place shows what was there before
constexpr int MINUS = -2;
constexpr int OTHER = -3;
// Differs from the test digits' colours 1 and 14 and from the minus's 15, so an untouched place
// cannot look like a drawn one.
constexpr uint8_t PANEL_COLOUR = 4;

class CountersTest : public GameTest {
protected:
    // Colours run line by line from the top left, so pixel (x, y) of the block is at index y *
    // width + x.
    std::vector<uint8_t> block(int x0, int y0, int width, int height) const
    {
        std::vector<uint8_t> colours;
        for (int y = y0; y < y0 + height; ++y) {
            for (int x = x0; x < x0 + width; ++x) {
                colours.push_back(pixel(x, y));
            }
        }
        return colours;
    }
    // What a 16 x 16 digit place at (x, y) shows.
    int shown(int x, int y) const
    {
        const std::vector<uint8_t> colours = block(x, y, 16, 16);
        // All 256 pixels have to match; a partly overwritten place falls through to OTHER instead
        // of passing as PANEL.
        if (colours == std::vector<uint8_t>(256, PANEL_COLOUR)) {
            return PANEL;
        }
        for (int digit = 0; digit < 10; ++digit) {
            if (colours == test_digit_colours(digit)) {
                return digit;
            }
        }
        // The minus: a white bar on the "0" picture's background (blue in the fixture).
        std::vector<uint8_t> minus(256, 1);
        for (int line = 7; line <= 8; ++line) {
            for (int px = 3; px <= 12; ++px) {
                minus[line * 16 + px] = 15;
            }
        }
        return colours == minus ? MINUS : OTHER;
    }
    std::vector<int> score_places(int side) const
    {
        std::vector<int> places;
        for (int place = 0; place < 6; ++place) {
            // Place 0 is the units, and later places go 16 pixels to the left: side 0 reads x 280,
            // 264 and so on down to 200.
            places.push_back(shown((side == 0 ? 280 : 424) - 16 * place, 225));
        }
        return places;
    }
    std::vector<uint8_t> glyph_colours(char character, uint8_t colour) const
    {
        std::vector<uint8_t> colours;
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 8; ++x) {
                // A glyph takes 14 bytes, one to a line, with the highest bit as the leftmost
                // pixel. Clear bits are expected as black, not as the colour underneath.
                const uint8_t row = gs.glyph_buffer[static_cast<uint8_t>(character) * 14 + y];
                colours.push_back((row >> (7 - x)) & 1 ? colour : 0);
            }
        }
        return colours;
    }
};

TEST_F(CountersTest, ScoresAreRightAlignedWithoutLeadingZeros)
{
    struct Case {
        int32_t value;
        std::vector<int> places;   // units first
    };
    // Six places show the low six digits, so 1234567 loses its leading 1 and 1000000 shows six
    // zeros. A negative number gives up a place to the minus: -1234567 keeps 34567. INT32_MIN is
    // included because its positive counterpart does not fit in int32_t.
    const Case cases[] = {
        {0, {0, PANEL, PANEL, PANEL, PANEL, PANEL}},
        {7, {7, PANEL, PANEL, PANEL, PANEL, PANEL}},
        {10, {0, 1, PANEL, PANEL, PANEL, PANEL}},
        {40302, {2, 0, 3, 0, 4, PANEL}},
        {999999, {9, 9, 9, 9, 9, 9}},
        {1000000, {0, 0, 0, 0, 0, 0}},
        {1234567, {7, 6, 5, 4, 3, 2}},
        {-5, {5, MINUS, PANEL, PANEL, PANEL, PANEL}},
        {-120, {0, 2, 1, MINUS, PANEL, PANEL}},
        {-32768, {8, 6, 7, 2, 3, MINUS}},
        {-1234567, {7, 6, 5, 4, 3, MINUS}},
        {INT32_MIN, {8, 4, 6, 3, 8, MINUS}},
    };
    for (const Case& c : cases) {
        paint(192, 205, 112, 41, PANEL_COLOUR);
        paint(336, 205, 112, 41, PANEL_COLOUR);
        draw_scores(gs, c.value, c.value);
        EXPECT_EQ(score_places(0), c.places) << c.value;
        EXPECT_EQ(score_places(1), c.places) << c.value;
    }
    // Each side shows its own number, and nothing outside the six places is touched.
    paint(192, 205, 112, 41, PANEL_COLOUR);
    paint(336, 205, 112, 41, PANEL_COLOUR);
    draw_scores(gs, 36, 5);
    EXPECT_EQ(score_places(0), (std::vector<int>{6, 3, PANEL, PANEL, PANEL, PANEL}));
    EXPECT_EQ(score_places(1), (std::vector<int>{5, PANEL, PANEL, PANEL, PANEL, PANEL}));
    EXPECT_EQ(block(192, 205, 112, 20), std::vector<uint8_t>(112 * 20, PANEL_COLOUR));
    // The units place ends at 280 + 15 = 295, which leaves the panel's last 8 pixels as a margin.
    EXPECT_EQ(block(296, 225, 8, 16), std::vector<uint8_t>(8 * 16, PANEL_COLOUR));
}

TEST_F(CountersTest, LevelNumberGetsATensDigitFromLevelTen)
{
    struct Case {
        int level_index;
        int tens;
        int units;
    };
    // Beyond the 99 levels a file should hold, the last two digits show.
    const Case cases[] = {{0, PANEL, 1}, {8, PANEL, 9}, {9, 1, 0}, {11, 1, 2}, {98, 9, 9}, {119, 2, 0}};
    for (const Case& c : cases) {
        paint(240, 5, 152, 31, PANEL_COLOUR);
        draw_level_number(gs, c.level_index);
        EXPECT_EQ(shown(352, 13), c.tens) << c.level_index;
        EXPECT_EQ(shown(368, 13), c.units) << c.level_index;
    }
}

TEST_F(CountersTest, SpeedShowsTheCharacterOf58MinusTheTicks)
{
    struct Case {
        int8_t ticks;
        char shown;
    };
    // 58 is the code of ':', one past '9', so 1 tick gives 57, '9', and 10 ticks give 48, '0'. The
    // right side gets 10 - ticks, which makes the case of 10 also test 0 ticks there.
    const Case cases[] = {{1, '9'}, {9, '1'}, {10, '0'}, {0, ':'}, {5, '5'}};
    for (const Case& c : cases) {
        paint(264, 170, 120, 20, 15);
        gs.fall_ticks = {c.ticks, static_cast<int8_t>(10 - c.ticks)};
        draw_speed(gs);
        EXPECT_EQ(gs.speed_text[0][0], c.shown);
        EXPECT_EQ(gs.speed_text[0][1], 0);
        EXPECT_EQ(block(272, 174, 8, 14), glyph_colours(c.shown, 3)) << int(c.ticks);
        const char right = static_cast<char>(58 - (10 - c.ticks));
        EXPECT_EQ(block(368, 174, 8, 14), glyph_colours(right, 3)) << int(c.ticks);
        // The pixels just outside the 8-pixel glyph keep the white painted before.
        EXPECT_EQ(pixel(271, 180), 15);
        EXPECT_EQ(pixel(280, 180), 15);
    }
}

TEST_F(CountersTest, BombReserveShowsTheBombsAfterTheOneInPlay)
{
    struct Case {
        int16_t bombs;
        int shown;
    };
    // The bomb in play is not shown, so 4 bombs give 3 icons. The reserve stops at five, and zero
    // or negative counts leave it empty.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 3}, {6, 5}, {9, 5}, {-3, 0}};
    const uint8_t* icon = BOMB_ICON;
    for (const Case& c : cases) {
        for (const int player : {0, 1}) {
            // White underneath: a bomb cell keeps plane 0, a black cell clears everything.
            paint(200, 52, 240, 22, 15);
            gs.bombs[player] = c.bombs;
            draw_bomb_reserve(gs, player);
            for (int i = 0; i < 5; ++i) {
                // The left reserve grows to the right from x 208 and the right one to the left
                // from x 416, both counted in 16-pixel columns.
                const int column = player == 0 ? 13 + i : 26 - i;
                const int32_t base = 4 * 1120 + 2 * column;
                for (int line = 0; line < 14; ++line) {
                    for (int plane = 0; plane < 4; ++plane) {
                        const bool bomb = i < c.shown;
                        // The icon holds 14 bytes for the left half and then 14 for the right.
                        // Planes 1 to 3 take its bits while plane 0 keeps the white paint's 0xFF.
                        const uint8_t left = bomb ? (plane == 0 ? 0xFF : icon[line]) : 0;
                        const uint8_t right = bomb ? (plane == 0 ? 0xFF : icon[14 + line]) : 0;
                        ASSERT_EQ(screen().plane_byte(plane, base + line * 80), left) << c.bombs << " " << player << " " << i;
                        ASSERT_EQ(screen().plane_byte(plane, base + line * 80 + 1), right) << c.bombs << " " << player;
                    }
                }
            }
            // Nothing outside the five cells.
            EXPECT_EQ(pixel(player == 0 ? 207 : 351, 60), 15);
            EXPECT_EQ(pixel(player == 0 ? 288 : 432, 60), 15);
            EXPECT_EQ(pixel(300, 55), 15);
        }
    }
}

TEST_F(CountersTest, GoalLineIsWhiteAcrossTheWellOnLines293And294)
{
    fill_well(0, std::vector<std::string>(24, "1234567891"));
    draw_goal_line(gs, 0);
    draw_goal_line(gs, 1);
    for (const int origin_x : {16, 464}) {
        for (int x = origin_x; x < origin_x + 160; ++x) {
            ASSERT_EQ(pixel(x, 293), 15) << x;
            ASSERT_EQ(pixel(x, 294), 15) << x;
        }
        EXPECT_EQ(pixel(origin_x - 1, 293), 0);
        EXPECT_EQ(pixel(origin_x + 160, 294), 0);
    }
    EXPECT_EQ(pixel(20, 292), 1);   // row 20's square of colour 1 above the line
    EXPECT_EQ(pixel(20, 295), 1);   // and row 21's below it
}

TEST_F(CountersTest, SightSetsPlaneOneInTheLastPixelOfColumnsZeroToEight)
{
    fill_well(0, {".c.A.5.H.."});
    fill_well(1, {"cccccccccc", "AAAAAAAAAA"});
    // A copy taken before drawing, since the expected dots depend on the colours underneath.
    const PlanarScreen before = screen();
    draw_sight(gs);
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int in_well = x >= 464 ? x - 464 : x - 16;
            const bool dot = y % 7 == 0 && y <= 329 && ((x >= 16 && x < 160) || (x >= 464 && x < 608)) && in_well % 16 == 15;
            const uint8_t expected = dot ? static_cast<uint8_t>(before.pixel(x, y) | 2) : before.pixel(x, y);
            ASSERT_EQ(pixel(x, y), expected) << x << "," << y;
        }
    }
    // Empty cells and the black border beside a square show green; a bonus square's blue turns cyan.
    EXPECT_EQ(pixel(31, 7), 2);
    EXPECT_EQ(pixel(47, 7), 2);
    EXPECT_EQ(pixel(79, 7), 3);
    EXPECT_EQ(pixel(479, 21), 3);
    EXPECT_EQ(pixel(175, 7), 0);   // column 9's right edge has none
}

TEST_F(CountersTest, ScorePanelsFillSolidLightBlue)
{
    paint(0, 200, 640, 50, 14);
    fill_score_panels();
    EXPECT_EQ(block(192, 205, 112, 41), std::vector<uint8_t>(112 * 41, 9));
    EXPECT_EQ(block(336, 205, 112, 41), std::vector<uint8_t>(112 * 41, 9));
    EXPECT_EQ(pixel(191, 220), 14);
    EXPECT_EQ(pixel(304, 220), 14);
    EXPECT_EQ(pixel(400, 204), 14);
    EXPECT_EQ(pixel(400, 246), 14);
}

}  // namespace
