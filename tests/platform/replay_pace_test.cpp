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

// The window's pace on a match still coming: never past the edge, as fast as it goes while more
// than the lag behind, then at real time just behind the edge; a stop lasts the lag at most.
struct Edge : LiveEdge {
    uint64_t until_ns = 0;
    uint64_t known_until_ns() override { return until_ns; }
};

TEST(ReplayPaceTest, ALiveRecordingIsCaughtUpWithThenFollowedNeverPassedAndStoppedForTheLagAtMost)
{
    constexpr uint64_t S = 1'000'000'000;
    Edge edge;
    ReplayPace pace(1);
    pace.follow(&edge, 3 * S);
    EXPECT_EQ(pace.real_for(TICK_NS, 0), ReplayPace::NEVER) << "nothing known yet";
    edge.until_ns = 600 * S;   // ten minutes of the match are there
    EXPECT_EQ(pace.real_for(TICK_NS, 0), 0u) << "caught up with as fast as it goes";
    EXPECT_TRUE(pace.catching_up());
    EXPECT_EQ(pace.real_for(500 * S, 10), 0u);
    const uint64_t near = 600 * S - ReplayPace::FOLLOW_NS;
    EXPECT_EQ(pace.real_for(near, 100), 100u) << "just behind the edge: from now on real time";
    EXPECT_FALSE(pace.catching_up());
    EXPECT_EQ(pace.real_for(near + S / 5, 100), 100 + S / 5);
    EXPECT_EQ(pace.real_for(600 * S, 100), ReplayPace::NEVER) << "never past the edge, whatever the speed";
    pace.key(UP, 200, near);
    EXPECT_EQ(pace.real_for(600 * S + 1, 300), ReplayPace::NEVER);
    // Stopped: for the lag at most, then on again; far behind by then, it catches up.
    pace.key(SPACE, 1000, near);
    EXPECT_EQ(pace.real_for(near + TICK_NS, 1000 + S), ReplayPace::NEVER);
    edge.until_ns = 610 * S;
    EXPECT_EQ(pace.real_for(near + TICK_NS, 1000 + 3 * S), 0u);
    EXPECT_TRUE(pace.catching_up());
    // Watched to its end, the match's last picture is held, the title saying that it is over.
    pace.hold();
    EXPECT_EQ(pace.title("pairfall: watching +K7Q2-XW4M"), "pairfall: watching +K7Q2-XW4M: the match is over");
    EXPECT_EQ(pace.real_for(near + 2 * TICK_NS, 1000 + 4 * S), ReplayPace::NEVER);
    EXPECT_TRUE(pace.key(SPACE, 1000 + 4 * S, near));
    EXPECT_FALSE(pace.key(ESCAPE, 1000 + 4 * S, near));
}

}  // namespace
