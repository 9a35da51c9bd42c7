/*
 * Renders the machine's picture as of its input clock's current time, then either stores it as the
 * golden PNG or counts the pixels in which the two differ.
 */
#include "golden_frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/video/frame.h"
#include "platform/video/screenshot.h"

void expect_frame_matches_golden(const std::string& golden_dir, const std::string& name)
{
    std::vector<uint32_t> frame(FRAME_WIDTH * FRAME_HEIGHT);
    render_frame(machine(), machine().input.now_ns(), frame.data());
    const std::string golden = golden_dir + "/" + name;
    const char* update = std::getenv("PAIRFALL_UPDATE_GOLDEN");
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        ASSERT_TRUE(write_png(golden, frame.data(), FRAME_WIDTH, FRAME_HEIGHT));
        return;
    }
    Picture expected;
    ASSERT_TRUE(read_png(golden, expected)) << golden;
    // The size must match before the loop, which indexes the golden pixels by the frame's own
    // dimensions.
    ASSERT_EQ(expected.width, FRAME_WIDTH);
    ASSERT_EQ(expected.height, FRAME_HEIGHT);
    int differences = 0;
    int first = -1;
    for (int i = 0; i < FRAME_WIDTH * FRAME_HEIGHT; ++i) {
        // The top byte is masked off, so 0xFF102030 and 0x00102030 count as equal.
        if ((expected.xrgb[i] & 0xFFFFFF) != (frame[i] & 0xFFFFFF)) {
            differences += 1;
            first = first < 0 ? i : first;
        }
    }
    if (differences != 0) {
        write_png("actual-" + name, frame.data(), FRAME_WIDTH, FRAME_HEIGHT);
    }
    // Pixels lie row by row, so index FRAME_WIDTH + 3 is reported as (3, 1).
    EXPECT_EQ(differences, 0) << name << ": first at (" << first % FRAME_WIDTH << ", " << first / FRAME_WIDTH
                              << "); what was drawn is in actual-" << name;
}
