#include <gtest/gtest.h>

#include <vector>

#include "platform/frame.h"
#include "platform/sdl/changed_area.h"

namespace {

using Picture = std::vector<uint8_t>;

void paint(Picture& picture, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            picture[y * FRAME_WIDTH + x] = 7;
        }
    }
}

TEST(ChangedAreaTest, ChangesBecomeABandOfLinesWithRunsOfColumns)
{
    const Picture before(FRAME_WIDTH * FRAME_HEIGHT, 0);
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> rectangles;   // x0, y0, x1, y1
        int first_line, last_line;
        std::vector<ChangedArea::Span> spans;
    };
    const Case cases[] = {
        {"nothing", {}, 0, -1, {}},
        {"a pixel", {{17, 5, 17, 5}}, 5, 5, {{16, 31}}},
        {"a piece in each well", {{64, 100, 95, 127}, {512, 114, 543, 141}}, 100, 141, {{64, 95}, {512, 543}}},
        {"close together: one run", {{0, 0, 15, 0}, {48, 0, 63, 0}}, 0, 0, {{0, 63}}},
        {"more runs than kept: the last takes the rest",
         {{0, 0, 0, 0}, {100, 0, 100, 0}, {200, 0, 200, 0}, {300, 0, 300, 0}, {400, 0, 400, 0}, {600, 9, 600, 9}},
         0, 9, {{0, 15}, {96, 111}, {192, 207}, {288, 607}}},
    };
    for (const Case& c : cases) {
        Picture after = before;
        for (const auto& r : c.rectangles) {
            paint(after, r[0], r[1], r[2], r[3]);
        }
        const ChangedArea area = changed_area(before.data(), after.data());
        EXPECT_EQ(area.first_line, c.first_line) << c.name;
        EXPECT_EQ(area.last_line, c.last_line) << c.name;
        ASSERT_EQ(area.span_count, static_cast<int>(c.spans.size())) << c.name;
        for (size_t i = 0; i < c.spans.size(); ++i) {
            EXPECT_EQ(area.spans[i].first_column, c.spans[i].first_column) << c.name << " " << i;
            EXPECT_EQ(area.spans[i].last_column, c.spans[i].last_column) << c.name << " " << i;
        }
    }
}

}  // namespace
