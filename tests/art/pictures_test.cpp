/*
 * Checks how the regions of prim.pic travel from the file through one work buffer to the four
 * planes of the graphics screen. The fixture fills the buffer with a known byte, and the tests
 * that look for stray writes mark the screen too, so what a call left alone can be told from what
 * it wrote. Made-up files pin down offsets, short input and failed positioning, while the built
 * prim.pic is compared pixel by pixel with its source pictures.
 */
#include "game/rules/pictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "pixmap.h"
#include "platform/headless/headless_backend.h"
#include "tests/art/test_files.h"

namespace {

const std::string BUILT_PRIM = std::string(PAIRFALL_DATA_DIR) + "/prim.pic";

class PicturesTest : public testing::Test {
protected:
    void SetUp() override
    {
        boot_machine(backend);
        machine().video.set_mode(0x10);
        // 0x5A stands for a buffer byte that no read has touched; the short, empty and failing
        // cases look for it.
        buffer.fill(0x5A);
    }
    PlanarScreen& screen() { return machine().video.planar; }

    // Every byte of every plane set to a value of its own, so that an untouched byte is recognisable.
    void mark_screen()
    {
        for (int plane = 0; plane < 4; ++plane) {
            // A write goes to the selected planes, so each plane is filled alone. The last round
            // leaves only plane 3 selected, and a later draw has to select its planes itself.
            screen().select_planes(static_cast<uint8_t>(1 << plane));
            for (int32_t offset = 0; offset < PlanarScreen::PLANE_BYTES; ++offset) {
                // Plane 2 at offset 40 holds 282 - 256 = 26, and its neighbour at offset 41 holds
                // 33.
                screen().write(offset, static_cast<uint8_t>(offset * 7 + plane));
            }
        }
    }

    HeadlessBackend backend;
    std::array<uint8_t, PICTURE_BUFFER_SIZE> buffer{};
};

// Each call writes a file under a new name, and the caller closes the handle.
std::FILE* open_prim(const std::vector<uint8_t>& bytes)
{
    const std::string path = temp_path("prim.pic");
    write_bytes(path, bytes);
    return std::fopen(path.c_str(), "rb");
}

// A prim.pic whose every byte tells its own file offset.
std::vector<uint8_t> numbered_prim()
{
    std::vector<uint8_t> bytes(PRIM_FILE_SIZE + 3000);   // longer than needed: the tail is never read
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Mixing in the high byte shows up a read that starts whole pages off: offset 0 gives
        // 0x00, offset 1280 gives 0x05.
        bytes[i] = static_cast<uint8_t>(i ^ (i >> 8));
    }
    return bytes;
}

// The place of the region whose rectangle holds the screen byte, or NO_SCREEN_OFFSET.
int32_t origin_covering(const PictureRegion& region, int32_t offset)
{
    for (const int32_t origin : {region.screen_offset, region.second_screen_offset}) {
        const int32_t from_origin = offset - origin;
        if (origin != NO_SCREEN_OFFSET && from_origin >= 0 && from_origin / 80 < region.lines &&
            from_origin % 80 < region.columns) {
            return origin;
        }
    }
    return NO_SCREEN_OFFSET;
}

TEST_F(PicturesTest, EachRegionLandsPlaneInterleavedInItsRectangleAndNowhereElse)
{
    const std::vector<uint8_t> file = numbered_prim();
    // The digits are left out, having no place of their own on the screen.
    for (const PrimRegion id : {PrimRegion::CENTRE_PICTURE, PrimRegion::LEVEL_PANEL, PrimRegion::SCORE_PANEL,
                                PrimRegion::END_PICTURE}) {
        const PictureRegion& region = prim_region(id);
        SCOPED_TRACE(region.file_offset);
        // Marked afresh for each region, or the picture drawn in the round before would count as a
        // stray write.
        mark_screen();
        std::FILE* prim = open_prim(file);
        ASSERT_TRUE(blit_picture(prim, buffer.data(), region));
        std::fclose(prim);
        for (int32_t offset = 0; offset < PlanarScreen::PLANE_BYTES; ++offset) {
            const int32_t origin = origin_covering(region, offset);
            for (int k = 0; k < 4; ++k) {
                if (origin == NO_SCREEN_OFFSET) {
                    ASSERT_EQ(screen().plane_byte(k, offset), static_cast<uint8_t>(offset * 7 + k)) << offset;
                } else {
                    const int y = (offset - origin) / 80;
                    const int c = (offset - origin) % 80;
                    const uint8_t expected = file[region.file_offset + y * 4 * region.columns + c * 4 + k];
                    ASSERT_EQ(screen().plane_byte(k, offset), expected) << "line " << y << " column " << c;
                }
            }
        }
    }
}

TEST_F(PicturesTest, ScorePanelShowsIdenticalPixelsAtBothPlaces)
{
    std::FILE* prim = std::fopen(BUILT_PRIM.c_str(), "rb");
    ASSERT_NE(prim, nullptr);
    ASSERT_TRUE(blit_picture(prim, buffer.data(), prim_region(PrimRegion::SCORE_PANEL)));
    std::fclose(prim);
    int non_black = 0;
    // The panel is 112 pixels or 14 bytes wide, and its second place lies 144 pixels or 18 bytes
    // to the right on the same lines.
    for (int y = 205; y < 205 + 41; ++y) {
        for (int x = 192; x < 192 + 112; ++x) {
            ASSERT_EQ(screen().pixel(x, y), screen().pixel(x + 144, y)) << x << ", " << y;
            non_black += screen().pixel(x, y) != 0;
        }
    }
    // Two black rectangles would match as well, so some pixel must be lit.
    EXPECT_GT(non_black, 0);
}

// What the build packed must be what the artists drew: each region of the shipped prim.pic, drawn
// by the game, shows the pixels of its picture source.
TEST_F(PicturesTest, BuiltPrimPicHoldsTheSourcePicturesInTheirRegions)
{
    ASSERT_EQ(read_bytes(BUILT_PRIM).size(), static_cast<size_t>(PRIM_FILE_SIZE));
    // Listed in the order of PRIM_REGIONS, because the loop pairs the two by index.
    const std::array<const char*, 5> sources = {"digits", "centre", "level_panel", "score_panel", "end"};
    for (size_t i = 0; i < PRIM_REGIONS.size(); ++i) {
        SCOPED_TRACE(sources[i]);
        IndexedPicture picture;
        std::string error;
        ASSERT_TRUE(read_xpm(std::string(ART_SOURCE_DIR) + "/" + sources[i] + ".xpm", picture, error)) << error;
        // A copy, so that moving the region to the corner leaves the shared table as it is.
        PictureRegion region = PRIM_REGIONS[i];
        region.screen_offset = 0;   // the digits have no place of their own; draw everything at (0, 0)
        region.second_screen_offset = NO_SCREEN_OFFSET;
        screen().clear();
        std::FILE* prim = std::fopen(BUILT_PRIM.c_str(), "rb");
        ASSERT_TRUE(blit_picture(prim, buffer.data(), region));
        std::fclose(prim);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                ASSERT_EQ(screen().pixel(x, y), picture.at(x, y)) << x << ", " << y;
            }
        }
    }
}

TEST_F(PicturesTest, DigitPicturesAreLoadedWithoutDrawing)
{
    const std::vector<uint8_t> file = numbered_prim();
    std::FILE* prim = open_prim(file);
    mark_screen();
    ASSERT_TRUE(load_digit_pictures(prim, buffer.data()));
    std::fclose(prim);
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 1280, buffer.begin()));
    // The byte just past the 1280 of the digits shows that the read stops there.
    EXPECT_EQ(buffer[1280], 0x5A);
    for (int32_t offset = 0; offset < PlanarScreen::PLANE_BYTES; offset += 97) {
        ASSERT_EQ(screen().plane_byte(2, offset), static_cast<uint8_t>(offset * 7 + 2));
    }
}

TEST_F(PicturesTest, ShortFileDrawsTheRestFromWhatTheBufferHeld)
{
    // 20 bytes of the centre picture are in the file; the other 3284 come from the earlier buffer.
    std::vector<uint8_t> file(1300, 0x11);
    std::FILE* prim = open_prim(file);
    const PictureRegion& centre = prim_region(PrimRegion::CENTRE_PICTURE);
    // Success does not mean that the region was complete: the picture starts at byte 1280 and
    // needs 3304 bytes, but the file ends at 1300.
    ASSERT_TRUE(blit_picture(prim, buffer.data(), centre));
    std::fclose(prim);
    EXPECT_EQ(buffer[19], 0x11);
    EXPECT_EQ(buffer[20], 0x5A);
    EXPECT_EQ(screen().plane_byte(0, centre.screen_offset + 4), 0x11);   // buffer byte 16
    EXPECT_EQ(screen().plane_byte(0, centre.screen_offset + 5), 0x5A);   // buffer byte 20
    // The last byte of the picture, 58 * 56 + 13 * 4 + 3 = 3303 in the buffer.
    EXPECT_EQ(screen().plane_byte(3, centre.screen_offset + 80 * 58 + 13), 0x5A);
}

TEST_F(PicturesTest, EmptyFileLeavesTheBufferAndDrawsIt)
{
    std::FILE* prim = open_prim({});
    const PictureRegion& end = prim_region(PrimRegion::END_PICTURE);
    // Positioning past the end of a file is no error, so both calls report success though no byte
    // is read.
    ASSERT_TRUE(blit_picture(prim, buffer.data(), end));
    ASSERT_TRUE(load_digit_pictures(prim, buffer.data()));
    std::fclose(prim);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0x5A; }));
    EXPECT_EQ(screen().plane_byte(1, end.screen_offset + 80 * 75 + 16), 0x5A);
}

TEST_F(PicturesTest, FailedPositioningIsReportedAndDrawsNothing)
{
    // A pipe cannot be positioned.
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe(ends), 0);
    // Nothing is written to the pipe and its other end stays open, so a read would wait for ever.
    // Both calls must give up as soon as positioning fails.
    std::FILE* prim = fdopen(ends[0], "rb");
    ASSERT_NE(prim, nullptr);
    mark_screen();
    EXPECT_FALSE(blit_picture(prim, buffer.data(), prim_region(PrimRegion::LEVEL_PANEL)));
    EXPECT_FALSE(load_digit_pictures(prim, buffer.data()));
    // This closes ends[0] along with the stream, which leaves ends[1] to be closed by itself.
    std::fclose(prim);
    close(ends[1]);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0x5A; }));
    const int32_t panel = prim_region(PrimRegion::LEVEL_PANEL).screen_offset;
    EXPECT_EQ(screen().plane_byte(0, panel), static_cast<uint8_t>(panel * 7));
}

}  // namespace
