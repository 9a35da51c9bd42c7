/*
 * Drives the four-plane 640 by 350 screen through the video services and compares the planes, the
 * pixels and the palette behind them. A written byte goes to the planes in the select_planes mask,
 * while a read takes the one plane chosen by select_read_plane. Both choices last from call to
 * call, so each test sets the mask before it writes. The palette's colours are checked on a
 * Palette alone, without a machine.
 */
#include <gtest/gtest.h>

#include "common/screen.h"
#include "common/video_services.h"
#include "platform/headless/headless_backend.h"

namespace {

class PlanarScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        boot_machine(backend);
        set_video_mode(MODE_GRAPHICS);
    }
    const PlanarScreen& screen() { return machine().video.planar; }
    HeadlessBackend backend;
};

TEST_F(PlanarScreenTest, WriteReachesExactlyTheSelectedPlanes)
{
    struct Case {
        uint8_t mask;
        uint8_t colour_of_set_pixel;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {9, 9}, {14, 14}, {15, 15}, {0, 0}};
    for (const Case& c : cases) {
        // Planes outside the next mask keep their old byte, so all four are cleared first. Without
        // this, mask 0 would still show the 0x81 left by mask 15.
        select_planes(ALL_PLANES);
        put_screen_byte(100, 0);
        select_planes(c.mask);
        put_screen_byte(100, 0x81);
        for (int plane = 0; plane < 4; ++plane) {
            // Mask 9 is 1001 in binary: planes 0 and 3 get 0x81, planes 1 and 2 stay 0, and pixel
            // 160 reads 1 + 8 = 9.
            EXPECT_EQ(screen().plane_byte(plane, 100), (c.mask >> plane) & 1 ? 0x81 : 0) << int(c.mask);
        }
        // 100 = line 1, byte 20: pixels x 160 (bit 7) and 167 (bit 0).
        EXPECT_EQ(screen().pixel(160, 1), c.colour_of_set_pixel);
        EXPECT_EQ(screen().pixel(167, 1), c.colour_of_set_pixel);
        EXPECT_EQ(screen().pixel(161, 1), 0);
    }
}

TEST_F(PlanarScreenTest, ReadReturnsTheReadPlaneWhateverTheMask)
{
    for (int plane = 0; plane < 4; ++plane) {
        select_planes(PLANE_MASKS[plane]);
        // Each plane gets a different value, 0x10 to 0x13, so a read from the wrong plane shows.
        put_screen_byte(5000, static_cast<uint8_t>(0x10 + plane));
    }
    select_planes(1);   // the write mask has no say in what a read returns
    for (int plane = 0; plane < 4; ++plane) {
        select_read_plane(static_cast<uint8_t>(plane));
        EXPECT_EQ(get_screen_byte(5000), 0x10 + plane);
    }
}

TEST_F(PlanarScreenTest, WriteModeZeroKeepsUnselectedPlanesOfAMixedBackground)
{
    // Background: colour 9 (planes 0 and 3) on the left half of the byte, colour 6 (planes 1, 2) on
    // the right half.
    select_planes(9);
    put_screen_byte(0, 0xF0);
    select_planes(6);
    put_screen_byte(0, 0x0F);
    // Writing colour 2 (plane 1 only) with pattern 0xAA replaces plane 1 and keeps the others.
    select_planes(2);
    put_screen_byte(0, 0xAA);
    // 0xAA sets plane 1 at even x and clears it at odd x. At x = 5 the old colour 6 loses plane 1
    // and becomes 4; at x = 0 colour 9 gains it and becomes 11.
    const uint8_t expected[8] = {9 | 2, 9, 9 | 2, 9, 4 | 2, 4, 4 | 2, 4};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(screen().pixel(x, 0), expected[x]) << x;
    }
}

TEST_F(PlanarScreenTest, OffsetsOutsideThePlanesAreClipped)
{
    select_planes(ALL_PLANES);
    // A plane has 80 * 350 = 28000 bytes, so 28000 is the first offset past the end.
    for (int32_t offset : {-1, -80, 28000, 28001, 1 << 20}) {
        put_screen_byte(offset, 0xFF);
        select_read_plane(0);
        EXPECT_EQ(get_screen_byte(offset), 0);
    }
    // The first and last bytes would have changed if outside offsets were moved to the nearest
    // valid one.
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(screen().plane_byte(plane, 0), 0);
        EXPECT_EQ(screen().plane_byte(plane, 27999), 0);
    }
    put_screen_byte(27999, 0x01);   // the last byte is inside: pixel (639, 349)
    EXPECT_EQ(screen().pixel(639, 349), 15);
}

TEST_F(PlanarScreenTest, ModeSetClearsTheScreenAndRestoresThePalette)
{
    select_planes(ALL_PLANES);
    put_screen_byte(1234, 0xFF);
    // Register 1 is moved off its standard value so that the final check can tell a restored
    // palette from an untouched one.
    set_palette_register(1, 0);
    set_video_mode(MODE_TEXT);
    EXPECT_EQ(machine().video.mode, VideoMode::TEXT);
    set_video_mode(MODE_GRAPHICS);
    EXPECT_EQ(machine().video.mode, VideoMode::GRAPHICS);
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(screen().plane_byte(plane, 1234), 0);
    }
    EXPECT_EQ(machine().video.palette.get_register(1), 0x01);
}

TEST(PaletteTest, StandardEgaColours)
{
    const Palette palette;
    struct Case {
        uint8_t index;
        Rgb rgb;
    };
    // Colours 8 to 15 add 0x55 to each channel of the colour eight below, as 9 does to 1. Colour 6
    // is the exception, brown with half the green, so 14 does not follow from it.
    const Case cases[] = {{0, {0, 0, 0}},         {1, {0, 0, 0xAA}},       {6, {0xAA, 0x55, 0}},
                          {7, {0xAA, 0xAA, 0xAA}}, {8, {0x55, 0x55, 0x55}}, {9, {0x55, 0x55, 0xFF}},
                          {14, {0xFF, 0xFF, 0x55}}, {15, {0xFF, 0xFF, 0xFF}}};
    for (const Case& c : cases) {
        const Rgb rgb = palette.rgb(c.index);
        // The cast makes a failure message print the index as a number; a uint8_t would print as a
        // character.
        EXPECT_EQ(rgb.r, c.rgb.r) << int(c.index);
        EXPECT_EQ(rgb.g, c.rgb.g) << int(c.index);
        EXPECT_EQ(rgb.b, c.rgb.b) << int(c.index);
    }
}

}  // namespace
