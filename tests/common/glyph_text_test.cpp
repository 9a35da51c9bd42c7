/*
 * Draws text on a planar screen in a headless machine and reads the pixels back. The fixture boots
 * the machine, sets the graphics mode and supplies a made-up glyph table; the cases lay a
 * background, call draw_text with an offset, a colour and a clear flag, and compare the screen
 * with the table. An offset counts bytes of eight pixels, 80 to a line, and a colour is a mask of
 * planes. Selecting planes changes state shared by later screen writes and reads, so each direct
 * read selects its plane first.
 */
#include <gtest/gtest.h>

#include <array>

#include "common/glyph_text.h"
#include "common/screen.h"
#include "common/video_services.h"
#include "platform/headless/headless_backend.h"

namespace {

// A glyph table whose every glyph row is its own recognisable byte, never 0xFF, and whose 4096
// undrawn bytes are all 0xFF, so that any byte read from the wrong place shows on the screen.
std::array<uint8_t, FONT_FILE_SIZE> make_glyphs()
{
    std::array<uint8_t, FONT_FILE_SIZE> glyphs{};
    for (int code = 0; code < 256; ++code) {
        for (int row = 0; row < GLYPH_HEIGHT; ++row) {
            // The remainder keeps every value within 0 to 254: code 32, row 1 gives 224 + 31 =
            // 255, stored as 0.
            glyphs[code * GLYPH_HEIGHT + row] = static_cast<uint8_t>((code * 7 + row * 31) % 255);
        }
    }
    for (int i = 256 * GLYPH_HEIGHT; i < FONT_FILE_SIZE; ++i) {
        glyphs[i] = 0xFF;
    }
    return glyphs;
}

class GlyphTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        boot_machine(backend);
        set_video_mode(MODE_GRAPHICS);
    }
    void fill_background(uint8_t colour)
    {
        // All planes are emptied first because the second pass writes only the planes in the
        // colour. For colour 5 those are planes 0 and 2, and planes 1 and 3 must already hold
        // zeros.
        select_planes(ALL_PLANES);
        for (int32_t offset = 0; offset < BYTES_PER_LINE * SCREEN_LINES; ++offset) {
            put_screen_byte(offset, 0);
        }
        select_planes(colour);
        for (int32_t offset = 0; offset < BYTES_PER_LINE * SCREEN_LINES; ++offset) {
            put_screen_byte(offset, 0xFF);
        }
    }
    uint8_t pixel(int x, int y) { return machine().video.planar.pixel(x, y); }
    bool glyph_bit(uint8_t code, int row, int column)
    {
        // The leftmost pixel is the highest bit.
        return glyphs[code * GLYPH_HEIGHT + row] & (0x80 >> column);
    }

    HeadlessBackend backend;
    std::array<uint8_t, FONT_FILE_SIZE> glyphs = make_glyphs();
};

TEST_F(GlyphTextTest, EmptyStringDrawsAndClearsNothing)
{
    fill_background(5);
    draw_text(glyphs.data(), "", 80 * 20 + 10, 15, 1);
    for (int y = 15; y < 40; ++y) {
        for (int x = 70; x < 100; ++x) {
            ASSERT_EQ(pixel(x, y), 5);
        }
    }
}

TEST_F(GlyphTextTest, ClearGivesTheColourOnBlackCells)
{
    // Colour 3 shares no plane with background 12, so a draw that failed to clear would show 15 in
    // the glyph and 12 around it instead of 3 and 0.
    for (uint8_t colour : {uint8_t{15}, uint8_t{3}}) {
        fill_background(12);
        const char text[] = "Ab";
        const int32_t offset = 80 * 100 + 30;   // x 240, line 100
        draw_text(glyphs.data(), text, offset, colour, 1);
        for (int i = 0; i < 2; ++i) {
            for (int row = 0; row < GLYPH_HEIGHT; ++row) {
                for (int column = 0; column < 8; ++column) {
                    const uint8_t expected = glyph_bit(static_cast<uint8_t>(text[i]), row, column) ? colour : 0;
                    ASSERT_EQ(pixel(240 + 8 * i + column, 100 + row), expected) << int(colour);
                }
            }
        }
        EXPECT_EQ(pixel(256, 100), 12);   // the cell after the text keeps the background
    }
}

TEST_F(GlyphTextTest, WithoutClearTheSelectedPlanesTakeTheGlyphAndTheOthersStay)
{
    fill_background(9);
    // Background 9 is planes 0 and 3, and colour 2 adds plane 1: 9 + 2 = 11 inside the glyph.
    draw_text(glyphs.data(), "N", 207 * 80 + 25, 2, 0);
    for (int row = 0; row < GLYPH_HEIGHT; ++row) {
        for (int column = 0; column < 8; ++column) {
            ASSERT_EQ(pixel(200 + column, 207 + row), glyph_bit('N', row, column) ? 11 : 9);
        }
    }
}

TEST_F(GlyphTextTest, TwoColoursWithoutClearMixTheirPlanes)
{
    fill_background(0);
    const int32_t offset = 80 * 50 + 4;
    draw_text(glyphs.data(), "X", offset, 5, 0);   // planes 0 and 2
    draw_text(glyphs.data(), "O", offset, 6, 0);   // planes 1 and 2
    for (int row = 0; row < GLYPH_HEIGHT; ++row) {
        for (int column = 0; column < 8; ++column) {
            // Both texts use plane 2, and the later one rewrites it. A pixel set only in X
            // therefore keeps just plane 0 and shows 1, not 5; one set in both shows 1 | 6 = 7.
            const uint8_t expected = (glyph_bit('X', row, column) ? 1 : 0) | (glyph_bit('O', row, column) ? 6 : 0);
            ASSERT_EQ(pixel(32 + column, 50 + row), expected);
        }
    }
}

TEST_F(GlyphTextTest, EveryCodeUsesItsOwnGlyphAndTheTailIsNeverDrawn)
{
    fill_background(0);
    // Codes 1..255 in five texts of 51 characters, one under the other.
    for (int part = 0; part < 5; ++part) {
        // The last byte stays zero and ends the text. Code 0 cannot be drawn for the same reason,
        // so the codes run from 1 to 1 + 4 * 51 + 50 = 255.
        char text[52] = {};
        for (int i = 0; i < 51; ++i) {
            text[i] = static_cast<char>(1 + part * 51 + i);
        }
        draw_text(glyphs.data(), text, part * 20 * 80, 15, 1);
        for (int i = 0; i < 51; ++i) {
            const uint8_t code = static_cast<uint8_t>(text[i]);
            for (int row = 0; row < GLYPH_HEIGHT; ++row) {
                // Colour 15 writes every plane alike, so one plane is enough to see the glyph's
                // bytes.
                select_read_plane(0);
                ASSERT_EQ(get_screen_byte(part * 20 * 80 + i + 80 * row), glyphs[code * GLYPH_HEIGHT + row])
                    << "code " << int(code);
            }
        }
    }
    // The five texts lie within these 100 lines. No drawn glyph row holds 0xFF, so finding it
    // would mean that a byte came from the table's tail.
    for (int32_t offset = 0; offset < 100 * 80; ++offset) {
        select_read_plane(0);
        ASSERT_NE(get_screen_byte(offset), 0xFF) << offset;
    }
}

TEST_F(GlyphTextTest, TextPastTheRightEdgeContinuesOneLineLower)
{
    fill_background(0);
    draw_text(glyphs.data(), "\x80\xFF", 80 * 10 + 79, 15, 1);
    select_read_plane(3);
    EXPECT_EQ(get_screen_byte(80 * 10 + 79), glyphs[0x80 * GLYPH_HEIGHT]);
    EXPECT_EQ(get_screen_byte(80 * 11 + 0), glyphs[0xFF * GLYPH_HEIGHT]);
}

}  // namespace
