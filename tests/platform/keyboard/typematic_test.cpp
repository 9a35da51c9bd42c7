/*
 * Feeds a Typematic hand-made press times and polls it, so the tests run on made-up nanoseconds
 * and wait for no real clock. A press may arm a repeat; next_repeat_ns tells when one is due,
 * take_due hands out the due key or 0, and desktop_repeat answers whether a repeat sent by the
 * desktop may pass. The fixture sets a round rate so that due times can be compared exactly, while
 * the rate test leaves the class its own setting.
 */
#include "platform/keyboard/typematic.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint16_t A = 0x04;
constexpr uint16_t B = 0x05;
constexpr uint16_t LEFT_CTRL = 0xE0;
constexpr uint16_t RIGHT_SHIFT = 0xE5;
constexpr uint64_t MS = 1'000'000;
// Delay and interval are whole multiples of the 1 ms polling step, so each repeat falls exactly on
// a poll. With a fraction of a millisecond the recorded times would come out later than the due
// times.
constexpr uint64_t DELAY_NS = 660 * MS;
constexpr uint64_t INTERVAL_NS = 40 * MS;

class TypematicTest : public ::testing::Test {
protected:
    void SetUp() override { typematic_.set_rate(DELAY_NS, INTERVAL_NS); }

    // The own repeats taken by polling every millisecond from one time to another.
    std::vector<uint64_t> repeats_between(uint64_t from_ns, uint64_t to_ns, uint16_t key)
    {
        std::vector<uint64_t> at;
        // The end is exclusive, so a caller that wants a repeat due at the end itself adds MS. One
        // take per step is enough here, as a single key repeats at a time unless independent
        // repeat is set.
        for (uint64_t now = from_ns; now < to_ns; now += MS) {
            if (const uint16_t repeated = typematic_.take_due(now); repeated != 0) {
                EXPECT_EQ(repeated, key);
                at.push_back(now);
            }
        }
        return at;
    }

    Typematic typematic_;
};

TEST_F(TypematicTest, AHeldModifierRepeatsAtTheDelayAndRateUntilItsRelease)
{
    for (const uint16_t modifier : {LEFT_CTRL, RIGHT_SHIFT}) {
        typematic_.pressed(modifier, 0);
        // Covers 0 to 780 ms inclusive, which gives repeats at 660, 700, 740 and 780 ms.
        const std::vector<uint64_t> at = repeats_between(0, DELAY_NS + 3 * INTERVAL_NS + MS, modifier);
        EXPECT_EQ(at, (std::vector<uint64_t>{DELAY_NS, DELAY_NS + INTERVAL_NS, DELAY_NS + 2 * INTERVAL_NS,
                                             DELAY_NS + 3 * INTERVAL_NS}));
        typematic_.released(modifier);
        EXPECT_EQ(typematic_.next_repeat_ns(), Typematic::NEVER);
        // Starts at 820 ms, when the fifth repeat would have come. The next modifier is then
        // pressed at time 0 on the same object, so a press must count from its own time alone.
        EXPECT_TRUE(repeats_between(DELAY_NS + 4 * INTERVAL_NS, 2 * DELAY_NS, modifier).empty());
    }
}

TEST_F(TypematicTest, KeysTheDesktopRepeatsAreLeftToIt)
{
    typematic_.pressed(A, 0);
    EXPECT_EQ(typematic_.next_repeat_ns(), Typematic::NEVER);
    EXPECT_TRUE(typematic_.desktop_repeat(A));
    EXPECT_TRUE(repeats_between(0, 2 * DELAY_NS, A).empty());
}

TEST_F(TypematicTest, OnlyTheKeyPressedLastRepeats)
{
    // Ctrl held, then a pressed and held: Ctrl's repeat stops, the desktop's repeats of a pass.
    typematic_.pressed(LEFT_CTRL, 0);
    // Comes well before Ctrl's first repeat at 660 ms, so the empty result below shows a repeat
    // called off, not one already taken.
    typematic_.pressed(A, 100 * MS);
    EXPECT_TRUE(repeats_between(0, 2 * DELAY_NS, LEFT_CTRL).empty());
    EXPECT_TRUE(typematic_.desktop_repeat(A));
    // a held, then Ctrl: the desktop may go on repeating a, the keyboard would not.
    typematic_.pressed(LEFT_CTRL, 2 * DELAY_NS);
    EXPECT_FALSE(typematic_.desktop_repeat(A));
    // Pressed at 1320 ms, Ctrl is due at 1980 ms; polling ends just after that, before the next
    // repeat at 2020 ms.
    EXPECT_EQ(repeats_between(2 * DELAY_NS, 3 * DELAY_NS + MS, LEFT_CTRL), std::vector<uint64_t>{3 * DELAY_NS});
    // Releasing a key that is not the one repeating changes nothing.
    typematic_.released(B);
    EXPECT_EQ(typematic_.next_repeat_ns(), 3 * DELAY_NS + INTERVAL_NS);
}

TEST_F(TypematicTest, AModifierTheDesktopRepeatsIsNotRepeatedTwice)
{
    typematic_.pressed(LEFT_CTRL, 0);
    // This call is more than a question: once the desktop has repeated Ctrl, the own repeat stops,
    // and it stays off for the new press further down.
    EXPECT_TRUE(typematic_.desktop_repeat(LEFT_CTRL));
    EXPECT_TRUE(repeats_between(0, 2 * DELAY_NS, LEFT_CTRL).empty());
    typematic_.released(LEFT_CTRL);
    typematic_.pressed(LEFT_CTRL, 3 * DELAY_NS);
    EXPECT_EQ(typematic_.next_repeat_ns(), Typematic::NEVER);
}

TEST_F(TypematicTest, AfterAStallTheRepeatsGoOnAtTheRateWithoutABurst)
{
    typematic_.pressed(LEFT_CTRL, 0);
    // Polled at 1060 ms, when eleven repeats (660, 700 and so on to 1060) would have come due. One
    // is handed out, the rest are dropped, and the next is due at 1100 ms.
    EXPECT_EQ(typematic_.take_due(DELAY_NS + 10 * INTERVAL_NS), LEFT_CTRL);
    EXPECT_EQ(typematic_.take_due(DELAY_NS + 10 * INTERVAL_NS), 0);
    EXPECT_EQ(typematic_.next_repeat_ns(), DELAY_NS + 11 * INTERVAL_NS);
}

TEST(TypematicRate, ThePcSettingIs500MsAnd10Point9ASecond)
{
    Typematic typematic;
    typematic.pressed(LEFT_CTRL, 0);
    EXPECT_EQ(typematic.take_due(Typematic::PC_DELAY_NS), LEFT_CTRL);
    EXPECT_NEAR(1e9 / double(typematic.next_repeat_ns() - Typematic::PC_DELAY_NS), 10.9, 0.01);
}

// Independent repeat: two keys held at once both repeat, each from its own press, whatever the
// desktop does; releasing one leaves the other repeating.
TEST_F(TypematicTest, IndependentKeysRepeatEachOnItsOwn)
{
    typematic_.set_independent(true);
    typematic_.pressed(A, 0);
    // 100 ms is two and a half intervals, so the two keys never fall due at the same moment and
    // the expected order is unambiguous.
    typematic_.pressed(B, 100 * MS);
    EXPECT_FALSE(typematic_.desktop_repeat(A));
    EXPECT_FALSE(typematic_.desktop_repeat(B));
    std::vector<std::pair<uint64_t, uint16_t>> repeats;
    for (uint64_t now = 0; now < DELAY_NS + 100 * MS + 2 * INTERVAL_NS; now += MS) {
        // Loops until 0, because with independent keys more than one may be due at a single poll.
        while (const uint16_t key = typematic_.take_due(now)) {
            repeats.push_back({now, key});
        }
    }
    const std::vector<std::pair<uint64_t, uint16_t>> expected = {
        {DELAY_NS, A},
        {DELAY_NS + INTERVAL_NS, A},
        {DELAY_NS + 2 * INTERVAL_NS, A},
        {DELAY_NS + 100 * MS, B},
        {DELAY_NS + 3 * INTERVAL_NS, A},
        {DELAY_NS + 100 * MS + INTERVAL_NS, B},
        {DELAY_NS + 4 * INTERVAL_NS, A},
    };
    EXPECT_EQ(repeats, expected);
    typematic_.released(A);
    // The polling above stopped short of 840 ms, so B's third repeat is still to be taken after A
    // has gone.
    EXPECT_EQ(typematic_.next_repeat_ns(), DELAY_NS + 100 * MS + 2 * INTERVAL_NS);
    EXPECT_EQ(typematic_.take_due(DELAY_NS + 100 * MS + 2 * INTERVAL_NS), B);
    typematic_.released(B);
    EXPECT_EQ(typematic_.next_repeat_ns(), Typematic::NEVER);
}

}  // namespace
