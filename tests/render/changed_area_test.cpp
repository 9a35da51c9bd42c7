/*
 * Holds the two forms of changed_area, one comparing two pictures and one comparing a plane copy
 * with the graphics screen, to the same answers. Each case paints its rectangles into a picture
 * and a plane copy together, then loads the copy into a PlanarScreen. Both starting states are
 * blank, so whatever is painted is the change.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/video/frame.h"
#include "platform/sdl/changed_area.h"

namespace {

using Picture = std::vector<uint32_t>;

// Colour 7 in both forms: the words of a picture, and planes 0 to 2 of the graphics screen.
void paint(Picture& picture, PlaneCopy& planes, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            picture[y * FRAME_WIDTH + x] = 0x00AAAAAA;
            for (int plane = 0; plane < 3; ++plane) {
                // The leftmost pixel of a byte is its top bit: x = 17 sets 0x40 in byte 2 of the
                // line.
                planes[plane][y * PlanarScreen::BYTES_PER_LINE + x / 8] |= 0x80 >> (x % 8);
            }
        }
    }
}

void copy_into(const PlaneCopy& planes, PlanarScreen& screen)
{
    for (int plane = 0; plane < 4; ++plane) {
        // One mask bit at a time, so that each plane receives its own bytes.
        screen.select_planes(static_cast<uint8_t>(1 << plane));
        for (int32_t offset = 0; offset < PlanarScreen::PLANE_BYTES; ++offset) {
            screen.write(offset, planes[plane][offset]);
        }
    }
}

TEST(ChangedAreaTest, ChangesBecomeABandOfLinesWithRunsOfColumns)
{
    const Picture before(FRAME_WIDTH * FRAME_HEIGHT, 0);
    const PlaneCopy planes_before{};
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> rectangles;   // x0, y0, x1, y1
        int first_line, last_line;
        std::vector<ChangedArea::Span> spans;
    };
    // Runs widen to blocks of 16 columns: pixel 17 gives 16 to 31. A gap of 32 columns is bridged,
    // one of 80 is not. The fourth run is the last kept, so it stretches from 288 to 607 over the
    // changes at 300, 400 and 600. No change gives an empty band, its last line before its first.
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
        PlaneCopy planes_after{};
        for (const auto& r : c.rectangles) {
            paint(after, planes_after, r[0], r[1], r[2], r[3]);
        }
        PlanarScreen screen;
        copy_into(planes_after, screen);
        for (const ChangedArea& area : {changed_area(before.data(), after.data()), changed_area(planes_before, screen)}) {
            EXPECT_EQ(area.first_line, c.first_line) << c.name;
            EXPECT_EQ(area.last_line, c.last_line) << c.name;
            // Fatal, because the loop below indexes the area's spans by the expected count.
            ASSERT_EQ(area.span_count, static_cast<int>(c.spans.size())) << c.name;
            for (size_t i = 0; i < c.spans.size(); ++i) {
                EXPECT_EQ(area.spans[i].first_column, c.spans[i].first_column) << c.name << " " << i;
                EXPECT_EQ(area.spans[i].last_column, c.spans[i].last_column) << c.name << " " << i;
            }
        }
    }
}

}  // namespace
