/*
 * Checks that pictures survive being written as PNG and read back, and that a screenshot holds the
 * same pixels as a rendered frame. Pixels are 32-bit values with red in bits 16..23, green in
 * 8..15 and blue in 0..7. The netpbm command-line tools serve as a second opinion in both
 * directions, so they must be installed for those tests to pass. Files go into a directory made
 * before a test and removed after it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/video/frame.h"
#include "platform/video/screenshot.h"

namespace {

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir_); }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("screenshot_test_" + std::to_string(::getpid()));
};

// A picture whose every pixel differs from its neighbours in all three channels.
std::vector<uint32_t> test_picture(int width, int height)
{
    std::vector<uint32_t> xrgb(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The masks wrap large values and leave the top byte 0, which matters because whole
            // 32-bit values are compared after reading. In the 37 x 21 picture the last pixel (36,
            // 20) has red 252, green 260 - 256 = 4 and blue 725 - 512 = 213, so it is 0xFC04D5.
            xrgb[y * width + x] = static_cast<uint32_t>(((x * 7) & 0xFF) << 16 | ((y * 13) & 0xFF) << 8 |
                                                        ((x * y + 5) & 0xFF));
        }
    }
    return xrgb;
}

// netpbm decodes our PNG independently of libpng's reading side.
std::vector<uint8_t> decode_with_netpbm(const std::string& png, const std::string& ppm)
{
    const std::string command = "pngtopnm '" + png + "' > '" + ppm + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(ppm.c_str(), "rb");
    int width = 0;
    int height = 0;
    int maximum = 0;
    // Only a colour map with one byte per channel is accepted; a grey one starts with P5 and gives
    // an empty result, as a failed command does. The scan stops right after 255, so the single
    // whitespace byte before the pixels has to be skipped separately.
    if (file != nullptr && std::fscanf(file, "P6 %d %d %d", &width, &height, &maximum) == 3 && maximum == 255) {
        std::fgetc(file);
        bytes.resize(static_cast<size_t>(width) * height * 3);
        // Trimmed to what was really read, so a file cut short differs in size from the expected
        // bytes.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    }
    if (file != nullptr) {
        std::fclose(file);
    }
    return bytes;
}

TEST_F(ScreenshotTest, PngRoundTripKeepsEveryPixel)
{
    constexpr int WIDTH = 37;
    constexpr int HEIGHT = 21;
    const std::vector<uint32_t> picture = test_picture(WIDTH, HEIGHT);
    ASSERT_TRUE(write_png(path("round.png"), picture.data(), WIDTH, HEIGHT));

    Picture read{};
    ASSERT_TRUE(read_png(path("round.png"), read));
    EXPECT_EQ(read.width, WIDTH);
    EXPECT_EQ(read.height, HEIGHT);
    EXPECT_EQ(read.xrgb, picture);

    std::vector<uint8_t> expected;
    for (uint32_t colour : picture) {
        expected.insert(expected.end(), {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                         static_cast<uint8_t>(colour)});
    }
    EXPECT_EQ(decode_with_netpbm(path("round.png"), path("round.ppm")), expected);
}

TEST_F(ScreenshotTest, ReadsAPngMadeElsewhere)
{
    // A 2 x 2 grey map: pnmtopng writes it as a grey PNG, which must come out as grey RGB.
    FILE* file = std::fopen(path("grey.pgm").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("P5 2 2 255\n", file);
    const uint8_t grey[4] = {0x00, 0x55, 0xAA, 0xFF};
    std::fwrite(grey, 1, sizeof grey, file);
    // Closing writes out the buffered bytes; pnmtopng opens the file by name and needs them on
    // disk.
    std::fclose(file);
    const std::string command = "pnmtopng '" + path("grey.pgm") + "' > '" + path("grey.png") + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    Picture picture{};
    ASSERT_TRUE(read_png(path("grey.png"), picture));
    EXPECT_EQ(picture.width, 2);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.xrgb, (std::vector<uint32_t>{0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}));
}

TEST_F(ScreenshotTest, ReadRefusesMissingFilesAndOtherFormats)
{
    FILE* file = std::fopen(path("not.png").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("P5 2 2 255\nabcd", file);
    std::fclose(file);
    for (const char* name : {"missing.png", "not.png"}) {
        Picture picture{};
        EXPECT_FALSE(read_png(path(name), picture)) << name;
    }
    // Writing does not create missing directories: it reports failure.
    EXPECT_FALSE(write_png((dir_ / "no_such_dir" / "x.png").string(), test_picture(1, 1).data(), 1, 1));
}

TEST_F(ScreenshotTest, ScreenshotIsTheFrameOnTheMonitor)
{
    Machine machine{};
    machine.video.set_mode(static_cast<uint8_t>(VideoMode::GRAPHICS));
    // 0x0C selects planes 2 and 3, whose bits add up to colour 4 + 8 = 12. The byte 0x5A is
    // 01011010, the same read from either end, so pixel 0 stays clear and pixel 1 is set.
    machine.video.planar.select_planes(0x0C);
    for (int offset = 0; offset < PlanarScreen::PLANE_BYTES; offset += 3) {
        machine.video.planar.write(offset, 0x5A);
    }
    std::vector<uint32_t> frame(FRAME_WIDTH * FRAME_HEIGHT);
    render_frame(machine, 0, frame.data());

    ASSERT_TRUE(write_screenshot(path("screen.png"), machine, 0));
    Picture picture{};
    ASSERT_TRUE(read_png(path("screen.png"), picture));
    EXPECT_EQ(picture.width, FRAME_WIDTH);
    EXPECT_EQ(picture.height, FRAME_HEIGHT);
    EXPECT_EQ(picture.xrgb, frame);
    // The comparison above shows only that the file and the frame agree; this fixed value would
    // also catch a wrong colour common to both.
    EXPECT_EQ(picture.xrgb[1], 0xFF5555u) << "light red, colour 12";
}

}   // namespace
