#include "platform/input/replay_pace.h"

#include <gtest/gtest.h>

#include "platform/input/clock.h"

namespace {

constexpr uint16_t ESCAPE = 0x29, SPACE = 0x2C, RIGHT = 0x4F, DOWN = 0x51, UP = 0x52;

TEST(ReplayPaceTest, TheTitleSaysPausedAndTheSpeedAsTheKeysSteerIt)
{
    ReplayPace pace(4);
    EXPECT_EQ(pace.title("pairfall"), "pairfall: replay, speed 4");
    EXPECT_TRUE(pace.key(UP, 0, 0));
    EXPECT_EQ(pace.title("pairfall"), "pairfall: replay, speed 8");
    EXPECT_TRUE(pace.key(SPACE, 0, 0));
    EXPECT_EQ(pace.title("pairfall"), "pairfall: replay, paused, speed 8");
    EXPECT_EQ(pace.real_for(TICK_NS), ReplayPace::NEVER);
    EXPECT_TRUE(pace.key(RIGHT, 0, 0));
    EXPECT_EQ(pace.real_for(TICK_NS), 0u);
    EXPECT_TRUE(pace.key(SPACE, 1000, 0));
    EXPECT_TRUE(pace.key(DOWN, 1000, 0));
    EXPECT_EQ(pace.title("pairfall"), "pairfall: replay, speed 4");
    EXPECT_EQ(pace.real_for(4000), 2000u);
    EXPECT_FALSE(pace.left());
    EXPECT_FALSE(pace.key(ESCAPE, 0, 0));
    EXPECT_TRUE(pace.left());
}

// At the end of the recording's run the clock stops for good; the keys but Escape do nothing.
TEST(ReplayPaceTest, HeldAtTheEndOnlyEscapeCounts)
{
    ReplayPace pace(2, 10 * TICK_NS);
    EXPECT_FALSE(pace.run_over(10 * TICK_NS - 1));
    EXPECT_TRUE(pace.run_over(10 * TICK_NS));
    pace.hold();
    EXPECT_EQ(pace.title("pairfall"), "pairfall: replay, ended");
    for (const uint16_t key : {SPACE, RIGHT, UP, DOWN}) {
        EXPECT_TRUE(pace.key(key, 0, 0));
    }
    EXPECT_EQ(pace.title("pairfall"), "pairfall: replay, ended");
    EXPECT_EQ(pace.real_for(0), ReplayPace::NEVER);
    EXPECT_FALSE(pace.key(ESCAPE, 0, 0));
    EXPECT_TRUE(pace.left());
}

}  // namespace
