#include "game/devices/sound_effects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/input/clock.h"
#include "platform/headless/headless_backend.h"
#include "tests/platform/sound/effect_notes.h"

namespace {

using Change = HeadlessBackend::SpeakerChange;
using namespace effect_notes;

constexpr uint16_t GAP_DIVISOR = divisor_of(30000);
constexpr uint16_t SILENCE = 1;

constexpr uint16_t USAGE_A = 0x04;   // the A key's USB HID usage id
// Bits of port 61h that are not the speaker's: an effect must give them back as they were.
constexpr uint8_t PORT_BEFORE = 0x4C;

uint64_t tick_start_ns(uint32_t tick) { return uint64_t(tick) * TICK_NS; }

// Effects 1 to 4: the speaker goes on with the divisor left in the timer (0 after power-on); each
// note starts on a tick boundary, the first at once, and a gap is one tick of the gap tone.
std::vector<Change> tune_record(const std::vector<Note>& notes, uint64_t start_ns)
{
    std::vector<Change> record{{start_ns, 0, true}};
    uint32_t tick = ticks_from_ns(start_ns);
    uint64_t at_ns = start_ns;
    for (const Note& note : notes) {
        record.push_back({at_ns, divisor_of(note.hz), true});
        tick += static_cast<uint32_t>(note.ticks);
        at_ns = tick_start_ns(tick);
        if (note.gap) {
            record.push_back({at_ns, GAP_DIVISOR, true});
            at_ns = tick_start_ns(++tick);
        }
    }
    record.push_back({at_ns, record.back().divisor, false});
    return record;
}

// The fanfare: each unit 25000 iterations, each note followed by 12000 iterations of divisor 1.
std::vector<Change> fanfare_record(uint64_t start_ns)
{
    const std::vector<Note> notes = match_start_notes();
    EXPECT_EQ(notes.size(), 27u);
    std::vector<Change> record{{start_ns, 0, true}};
    uint64_t at_ns = start_ns;
    for (const Note& note : notes) {
        record.push_back({at_ns, divisor_of(note.hz), true});
        at_ns += busy_iterations_ns(uint64_t(note.ticks) * 25000);
        record.push_back({at_ns, SILENCE, true});
        at_ns += busy_iterations_ns(12000);
    }
    record.push_back({at_ns, SILENCE, false});
    return record;
}

// Level end and match end: each divisor set, then the speaker switched on, up to the next tick.
std::vector<Change> steps_record(const std::vector<uint16_t>& divisors, uint64_t start_ns)
{
    std::vector<Change> record{{start_ns, divisors.front(), false}, {start_ns, divisors.front(), true}};
    uint32_t tick = ticks_from_ns(start_ns);
    for (size_t i = 1; i < divisors.size(); ++i) {
        record.push_back({tick_start_ns(++tick), divisors[i], true});
    }
    record.push_back({tick_start_ns(++tick), divisors.back(), false});
    return record;
}

std::vector<Change> level_end_record(uint64_t start_ns) { return steps_record(level_end_divisors(), start_ns); }

std::vector<Change> match_end_record(uint64_t start_ns)
{
    const std::vector<uint16_t> divisors = match_end_divisors();
    EXPECT_EQ(divisors.front(), 596);   // 2002 Hz
    EXPECT_EQ(divisors[9], 5966);       // 200 Hz
    return steps_record(divisors, start_ns);
}

std::vector<Change> click_record(uint64_t start_ns)
{
    const uint16_t divisor = divisor_of(3000);
    return {{start_ns, divisor, false}, {start_ns, divisor, true}, {start_ns + busy_iterations_ns(5000), divisor, false}};
}

struct EffectCase {
    const char* name;
    uint8_t effect;
    std::vector<Change> (*record)(uint64_t start_ns);
    // Timed by the clock: a change comes with the first poll of its tick. Busy loops are exact.
    uint64_t late_ns;
    uint32_t ticks;   // how long the clocked effects last; 0 for those timed by busy loops
};

const EffectCase EFFECT_CASES[] = {
    {"left topped out", SFX_LEFT_TOPPED_OUT, [](uint64_t at) { return tune_record(LEFT_TOPPED_OUT, at); }, POLL_NS, 56},
    {"left cleared", SFX_LEFT_CLEARED, [](uint64_t at) { return tune_record(LEFT_CLEARED, at); }, POLL_NS, 42},
    {"right topped out", SFX_RIGHT_TOPPED_OUT, [](uint64_t at) { return tune_record(RIGHT_TOPPED_OUT, at); }, POLL_NS, 78},
    {"right cleared", SFX_RIGHT_CLEARED, [](uint64_t at) { return tune_record(RIGHT_CLEARED, at); }, POLL_NS, 79},
    {"level end", SFX_LEVEL_END, level_end_record, POLL_NS, 5},
    {"match end", SFX_MATCH_END, match_end_record, POLL_NS, 20},
    {"match start", SFX_MATCH_START, fanfare_record, 0, 0},
    {"click", SFX_CLICK, click_record, 0, 0},
};

class SoundEffects : public ::testing::Test {
protected:
    void SetUp() override
    {
        boot_machine(backend);
        machine().speaker.write_port_61h(PORT_BEFORE);
    }

    // The changes the speaker went through from the index on.
    std::vector<Change> record_from(size_t first) const
    {
        const std::vector<Change>& log = backend.speaker_log();
        return {log.begin() + static_cast<std::ptrdiff_t>(first), log.end()};
    }

    HeadlessBackend backend;
};

TEST_F(SoundEffects, EachEffectPlaysItsNotesAndLeavesTheSpeakerAsItWas)
{
    for (const EffectCase& c : EFFECT_CASES) {
        SCOPED_TRACE(c.name);
        // Into the middle of a tick, so that the first note of a clocked effect is shorter.
        backend.pass_time_ns(TICK_NS * 3 / 10);
        const uint64_t start_ns = backend.elapsed_ns();
        const uint32_t start_tick = backend.ticks();
        // Every effect starts from the divisor power-on leaves.
        machine().speaker.set_divisor(0);
        const size_t first = backend.speaker_log().size();
        play_effect(c.effect);

        const std::vector<Change> expected = c.record(start_ns);
        const std::vector<Change> record = record_from(first);
        ASSERT_EQ(record.size(), expected.size());
        for (size_t i = 0; i < record.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(record[i].divisor, expected[i].divisor);
            EXPECT_EQ(record[i].enabled, expected[i].enabled);
            EXPECT_GE(record[i].ns, expected[i].ns);
            EXPECT_LE(record[i].ns, expected[i].ns + c.late_ns);
        }
        if (c.ticks != 0) {
            EXPECT_EQ(ticks_from_ns(record.back().ns) - start_tick, c.ticks);
        }
        EXPECT_EQ(machine().speaker.read_port_61h(), PORT_BEFORE);
        EXPECT_FALSE(machine().speaker.enabled());
    }
}

TEST_F(SoundEffects, NumbersOutsideTheTablePlayNothingAndTakeNoTime)
{
    for (int effect : {5, 6, 100, 252}) {
        SCOPED_TRACE(effect);
        const uint64_t start_ns = backend.elapsed_ns();
        play_effect(static_cast<uint8_t>(effect));
        EXPECT_TRUE(backend.speaker_log().empty());
        EXPECT_EQ(backend.elapsed_ns(), start_ns);
        EXPECT_EQ(machine().speaker.read_port_61h(), PORT_BEFORE);
    }
}

// Keys go on arriving while an effect plays, whether it waits on the clock or in a busy loop.
TEST_F(SoundEffects, KeysArriveWhileAnEffectPlays)
{
    for (uint8_t effect : {SFX_RIGHT_TOPPED_OUT, SFX_MATCH_START}) {
        SCOPED_TRACE(int(effect));
        std::vector<uint32_t> arrived_at;
        machine().keyboard_line.install([&](uint8_t) { arrived_at.push_back(backend.ticks()); });
        const uint32_t press_tick = backend.ticks() + 10;
        backend.key_tap(press_tick, USAGE_A);
        play_effect(effect);
        const uint32_t end_tick = backend.ticks();
        machine().keyboard_line.remove();
        ASSERT_EQ(arrived_at.size(), 2u);
        // At most a note late (the longest lasts 12 ticks), long before the effect is over.
        for (uint32_t tick : arrived_at) {
            EXPECT_GE(tick, press_tick);
            EXPECT_LE(tick, press_tick + 12);
            EXPECT_LT(tick, end_tick - 20);
        }
    }
}

TEST_F(SoundEffects, AWindowClosedDuringAnEffectLeavesTheSpeakerSilent)
{
    for (uint8_t effect : {SFX_LEFT_CLEARED, SFX_MATCH_START, SFX_LEVEL_END, SFX_MATCH_END}) {
        SCOPED_TRACE(int(effect));
        backend.close_window(backend.ticks() + 2);
        EXPECT_THROW(play_effect(effect), ProgramEnd);
        EXPECT_EQ(machine().speaker.read_port_61h(), PORT_BEFORE);
        ASSERT_FALSE(backend.speaker_log().empty());
        EXPECT_FALSE(backend.speaker_log().back().enabled);
    }
}

// The divisor is TONE_CLOCK / f; the timer takes 16 bits, 0 counting 65536.
TEST_F(SoundEffects, ANoteSetsTheDivisorOfItsFrequency)
{
    struct DivisorCase {
        int32_t hz;
        uint16_t divisor;
    };
    const DivisorCase cases[] = {
        {880, 1356},    {30000, 39}, {19, 62804},
        {18, 0},                 // below the lowest tone: the lowest, not a wrapped higher one
        {1, 0},
        {TONE_CLOCK, 1},
        {TONE_CLOCK + 1, 1},     // too high for the timer: silence, not its lowest tone
        {0, 1},  {-440, 1},      // no tone at all
    };
    for (const DivisorCase& c : cases) {
        SCOPED_TRACE(c.hz);
        const size_t first = backend.speaker_log().size();
        const uint64_t start_ns = backend.elapsed_ns();
        play_note(c.hz, 0, 0);
        const std::vector<Change> record = record_from(first);
        ASSERT_EQ(record.size(), 1u);
        EXPECT_EQ(record[0].divisor, c.divisor);
        EXPECT_LE(backend.elapsed_ns() - start_ns, 2 * POLL_NS);
    }
}

TEST_F(SoundEffects, ANoteWithoutAGapEndsOnItsTickAndAGapLastsOneTick)
{
    backend.pass_time_ns(TICK_NS / 2);
    play_note(880, 3, 0);
    EXPECT_EQ(backend.ticks(), 3u);
    play_note(880, 2, 30000);
    EXPECT_EQ(backend.ticks(), 6u);
    const std::vector<Change> record = record_from(0);
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[1].divisor, 1356);
    EXPECT_EQ(ticks_from_ns(record[1].ns), 3u);
    EXPECT_EQ(record[2].divisor, GAP_DIVISOR);
    EXPECT_EQ(ticks_from_ns(record[2].ns), 5u);
}

TEST_F(SoundEffects, ABusyNoteWithCountsOfZeroOrLessTakesNoTime)
{
    for (int32_t count : {0, -1, -25000}) {
        SCOPED_TRACE(count);
        const uint64_t start_ns = backend.elapsed_ns();
        play_busy_note(880, count, count);
        EXPECT_EQ(backend.elapsed_ns(), start_ns);
    }
    const uint64_t start_ns = backend.elapsed_ns();
    play_busy_note(880, 25000, 12000);
    EXPECT_EQ(backend.elapsed_ns() - start_ns, busy_iterations_ns(25000) + busy_iterations_ns(12000));
    EXPECT_EQ(backend.speaker_log().back().divisor, SILENCE);
}

}  // namespace
