#include <gtest/gtest.h>

#include "game/net/input_delay.h"

namespace {

TEST(InputDelay, CoversOneWayAndTheJitterInWholeTicks)
{
    struct Case {
        uint32_t round_trip_ms, spread_ms, ticks;
    };
    // A tick is 54.9 ms; 10 ms go to the programs themselves.
    const Case cases[] = {{0, 0, 1}, {1, 0, 1}, {80, 2, 1}, {90, 0, 2}, {100, 10, 2}, {100, 40, 3},
                          {300, 25, 4}, {5000, 500, MAX_DELAY_TICKS}};
    for (const Case& c : cases) {
        EXPECT_EQ(delay_ticks_for(c.round_trip_ms, c.spread_ms), c.ticks) << c.round_trip_ms << " ms";
    }
}

// A spread that is not a measure yet (ENet's first word on it is half the first round trip) is
// left out, so that a match does not start a tick too slow; a measured one counts.
TEST(InputDelay, TakesTheSpreadOnlyOnceTheLinkHasMeasuredIt)
{
    struct Case {
        bool settled;
        uint32_t round_trip_ms, spread_ms, ticks;
    };
    const Case cases[] = {
        {false, 100, 51, 2}, {true, 100, 51, 3},   // ENet's guess at 100 ms, and a true spread so wide
        {false, 50, 25, 1},  {true, 50, 25, 2},
        {true, 100, 3, 2},   {true, 100, 6, 2},    // settled, directly and through the server
        {false, 300, 150, 3}, {false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(delay_ticks_for(c.settled, c.round_trip_ms, c.spread_ms), c.ticks)
            << c.round_trip_ms << " ms, spread " << c.spread_ms << (c.settled ? "" : ", not settled");
    }
}

TEST(InputDelay, RisesAtOnceAndComesBackDownAfterASpikeOneTickAtATime)
{
    InputDelay delay;
    EXPECT_EQ(delay.update(0, 1, 0), 1u);
    EXPECT_EQ(delay.update(100, 400, 50), 6u);   // the spike
    EXPECT_EQ(delay.update(200, 1, 0), 6u);      // quiet, but not for long yet
    EXPECT_EQ(delay.update(200 + InputDelay::LOWER_AFTER_MS - 1, 1, 0), 6u);
    EXPECT_EQ(delay.update(200 + InputDelay::LOWER_AFTER_MS, 1, 0), 5u);
    uint64_t now = 200 + InputDelay::LOWER_AFTER_MS;
    for (int i = 0; i < 10; ++i) {
        now += InputDelay::LOWER_AFTER_MS;
        delay.update(now, 1, 0);
    }
    EXPECT_EQ(delay.ticks(), 1u) << "back where the link is";
    // A second spike while coming down restarts the quiet period.
    delay.update(now + 1, 400, 50);
    EXPECT_EQ(delay.update(now + 2, 1, 0), 6u);
    EXPECT_EQ(delay.update(now + 3, 400, 50), 6u);
    EXPECT_EQ(delay.update(now + 4 + InputDelay::LOWER_AFTER_MS / 2, 1, 0), 6u);
}

}  // namespace
