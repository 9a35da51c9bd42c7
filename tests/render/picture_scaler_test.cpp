#include "platform/sdl/picture_scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/video/frame.h"
#include "platform/sdl/letterbox.h"

namespace {

// What a graphics card makes of the picture: scaled up by whole numbers without smoothing, then
// sampled linearly at the centre of each output pixel, clamped at the edges; worked out plainly in
// floating point, channel by channel.
uint32_t card_pixel(const std::vector<uint32_t>& picture, int width, int height, int x, int y)
{
    const int scale_x = whole_scale(width, FRAME_WIDTH);
    const int scale_y = whole_scale(height, FRAME_HEIGHT);
    auto sample = [](int out, int out_size, int scaled_size) {
        const double at = (out + 0.5) * scaled_size / out_size - 0.5;
        const int first = static_cast<int>(std::floor(at));
        return std::pair{std::pair{first, std::min(first + 1, scaled_size - 1)}, at - first};
    };
    const auto [columns, fx] = sample(x, width, FRAME_WIDTH * scale_x);
    const auto [rows, fy] = sample(y, height, FRAME_HEIGHT * scale_y);
    auto at = [&](int column, int row) { return picture[(row / scale_y) * FRAME_WIDTH + column / scale_x]; };
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        auto channel = [&](int column, int row) { return double((at(column, row) >> shift) & 0xFF); };
        const double top = channel(columns.first, rows.first) * (1 - fx) + channel(columns.second, rows.first) * fx;
        const double bottom = channel(columns.first, rows.second) * (1 - fx) + channel(columns.second, rows.second) * fx;
        out |= uint32_t(std::lround(top * (1 - fy) + bottom * fy)) << shift;
    }
    return out;
}

std::vector<uint32_t> test_picture()
{
    std::vector<uint32_t> picture(FRAME_WIDTH * FRAME_HEIGHT);
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            picture[y * FRAME_WIDTH + x] = ((x * 7 + y * 3) % 16) * 0x111111u ^ (y % 5 == 0 ? 0xAA0000u : 0u);
        }
    }
    return picture;
}

// Within the rounding of 8-bit weights (two roundings of at most half a step each, and the
// weights' own), every channel of every pixel, at whole multiples and between them.
TEST(PictureScalerTest, FiltersAsTheGraphicsCardDoes)
{
    const std::vector<uint32_t> picture = test_picture();
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{640, 480}, Size{1280, 960}, Size{800, 600}, Size{1000, 750}, Size{333, 250}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        PictureScaler scaler;
        scaler.fit(size.width, size.height);
        std::vector<uint32_t> out(size_t(size.width) * size.height);
        scaler.scale(picture.data(), 0, FRAME_HEIGHT - 1, out.data(), size.width);
        int worst = 0;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const uint32_t expected = card_pixel(picture, size.width, size.height, x, y);
                for (int shift : {16, 8, 0}) {
                    worst = std::max(worst, std::abs(int((out[y * size.width + x] >> shift) & 0xFF) -
                                                     int((expected >> shift) & 0xFF)));
                }
            }
        }
        EXPECT_LE(worst, 2);
    }
}

// A frame where a few lines changed writes only the rows they reach, and those as a full frame
// would have them.
TEST(PictureScalerTest, AChangedLineRedrawsOnlyTheRowsItReaches)
{
    std::vector<uint32_t> picture = test_picture();
    constexpr int WIDTH = 1000;
    constexpr int HEIGHT = 750;
    PictureScaler scaler;
    scaler.fit(WIDTH, HEIGHT);
    std::vector<uint32_t> out(WIDTH * HEIGHT);
    scaler.scale(picture.data(), 0, FRAME_HEIGHT - 1, out.data(), WIDTH);

    for (int x = 0; x < FRAME_WIDTH; ++x) {
        picture[100 * FRAME_WIDTH + x] = 0xFFFFFF;
    }
    constexpr uint32_t UNTOUCHED = 0x123456;
    std::vector<uint32_t> partial(WIDTH * HEIGHT, UNTOUCHED);
    scaler.scale(picture.data(), 100, 100, partial.data(), WIDTH);

    PictureScaler whole;
    whole.fit(WIDTH, HEIGHT);
    std::vector<uint32_t> expected(WIDTH * HEIGHT);
    whole.scale(picture.data(), 0, FRAME_HEIGHT - 1, expected.data(), WIDTH);

    const PictureScaler::Rows rows = scaler.rows_reached(100, 100);
    EXPECT_GT(rows.end - rows.first, 1);
    EXPECT_LT(rows.end - rows.first, 6);
    for (int y = 0; y < HEIGHT; ++y) {
        const bool reached = y >= rows.first && y < rows.end;
        const uint32_t* expected_row = expected.data() + y * WIDTH;
        const bool changed = !std::equal(expected_row, expected_row + WIDTH, out.data() + y * WIDTH);
        EXPECT_TRUE(!changed || reached) << "row " << y << " changed but was not redrawn";
        for (int x = 0; x < WIDTH; x += 97) {
            EXPECT_EQ(partial[y * WIDTH + x], reached ? expected[y * WIDTH + x] : UNTOUCHED) << x << ", " << y;
        }
    }
}

TEST(FirstWindowSizeTest, TheLargest4To3SizeOrAWholeMultipleWithinATenthOfIt)
{
    struct SizeCase {
        int room_width, room_height;
        WindowSize expected;
    };
    const SizeCase cases[] = {
        {1856, 986, {1280, 960}},    // 1920 x 1050 less the frame's room: 1312 x 984 is a tenth away
        {1856, 1016, {1280, 960}},   // 1920 x 1080
        {1536, 1136, {1512, 1134}},  // 1600 x 1200: 1280 x 960 is more than a tenth smaller
        {1984, 1472, {1920, 1440}},  // 2048 x 1536
        {2496, 1376, {1832, 1374}},  // 2560 x 1440
        {1302, 674, {896, 672}},     // 1366 x 738
        {1302, 704, {936, 702}},     // 1366 x 768
        {736, 536, {712, 534}},      // 800 x 600
        {1280, 960, {1280, 960}},
        {576, 440, {576, 432}},      // 640 x 504: no whole multiple fits
        {2, 2, {4, 3}},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(first_window_size(c.room_width, c.room_height), c.expected) << c.room_width << " x " << c.room_height;
    }
}

}  // namespace

// A changed rectangle writes only the output pixels its columns and lines reach, and those as a
// full frame would have them.
TEST(PictureScalerTest, AChangedRectangleRedrawsOnlyThePixelsItReaches)
{
    std::vector<uint32_t> picture = test_picture();
    constexpr int WIDTH = 1000;
    constexpr int HEIGHT = 750;
    PictureScaler scaler;
    scaler.fit(WIDTH, HEIGHT);
    std::vector<uint32_t> out(WIDTH * HEIGHT);
    scaler.scale(picture.data(), 0, FRAME_HEIGHT - 1, out.data(), WIDTH);
    for (int y = 40; y <= 60; ++y) {
        for (int x = 300; x <= 331; ++x) {
            picture[y * FRAME_WIDTH + x] = 0xFF00FF;
        }
    }
    constexpr uint32_t UNTOUCHED = 0x123456;
    std::fill(out.begin(), out.end(), UNTOUCHED);
    scaler.scale(picture.data(), 40, 60, 300, 331, out.data(), WIDTH);
    PictureScaler whole;
    whole.fit(WIDTH, HEIGHT);
    std::vector<uint32_t> expected(WIDTH * HEIGHT);
    whole.scale(picture.data(), 0, FRAME_HEIGHT - 1, expected.data(), WIDTH);
    const PictureScaler::Rows rows = scaler.rows_reached(40, 60);
    const PictureScaler::Rows columns = scaler.columns_reached(300, 331);
    EXPECT_GT(columns.end - columns.first, 40);
    EXPECT_LT(columns.end - columns.first, 60);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const bool reached = y >= rows.first && y < rows.end && x >= columns.first && x < columns.end;
            ASSERT_EQ(out[y * WIDTH + x], reached ? expected[y * WIDTH + x] : UNTOUCHED) << x << ", " << y;
        }
    }
}
