/*
 * Runs small programs on the headless backend, where keys, mouse and window closing are scripted
 * by tick. Time moves on as the program calls the system services, so waiting loops end without a
 * real clock. When the script's end or the closing of the window is reached, ProgramEnd is thrown
 * out of such a call. The tests check that runs repeat exactly and that scripted events arrive at
 * their ticks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/system_services.h"
#include "platform/headless/headless_backend.h"

namespace {

// A little program: waits for keys on the BIOS keyboard and plays a tone for each.
std::vector<uint32_t> run_tone_program(HeadlessBackend& backend)
{
    boot_machine(backend);
    std::vector<uint32_t> ticks_seen;
    try {
        // The loop has no exit of its own: ProgramEnd, thrown while it waits for a key that is not
        // coming, ends it.
        for (;;) {
            const uint16_t key = read_key();
            ticks_seen.push_back(tick_count());
            // The key's value is used as the divisor, so the script picks the tone.
            machine().speaker.set_divisor(key);
            // The two low bits of port 61h let the timer drive the speaker; the other bits are
            // written back as read.
            machine().speaker.write_port_61h(machine().speaker.read_port_61h() | 3);
            const uint32_t start = tick_count();
            // The empty body is enough, since asking for the tick count moves time forward.
            while (tick_count() < start + 2) {
            }
            machine().speaker.write_port_61h(machine().speaker.read_port_61h() & ~3);
        }
    } catch (const ProgramEnd&) {
    }
    return ticks_seen;
}

TEST(HeadlessBackendTest, TheSameScriptGivesTheSameRun)
{
    auto scripted = [] {
        HeadlessBackend::Options options;
        // Without an end tick after the last key, the program would have nothing to stop its wait.
        options.end_tick = 100;
        HeadlessBackend backend(options);
        backend.bios_key(5, 1356);
        backend.bios_key(30, 2711);
        return backend;
    };
    HeadlessBackend first = scripted();
    HeadlessBackend second = scripted();
    const std::vector<uint32_t> ticks_first = run_tone_program(first);
    const std::vector<uint32_t> ticks_second = run_tone_program(second);
    EXPECT_EQ(ticks_first, (std::vector<uint32_t>{5, 30}));
    EXPECT_EQ(ticks_first, ticks_second);
    ASSERT_EQ(first.speaker_log().size(), second.speaker_log().size());
    // Two keys give three entries each: divisor set, speaker on, speaker off. The size is asserted
    // before the entries are indexed.
    ASSERT_EQ(first.speaker_log().size(), 6u);
    for (size_t i = 0; i < first.speaker_log().size(); ++i) {
        EXPECT_EQ(first.speaker_log()[i].ns, second.speaker_log()[i].ns);
        EXPECT_EQ(first.speaker_log()[i].divisor, second.speaker_log()[i].divisor);
        EXPECT_EQ(first.speaker_log()[i].enabled, second.speaker_log()[i].enabled);
    }
    EXPECT_EQ(first.speaker_log()[0].divisor, 1356);
    EXPECT_TRUE(first.speaker_log()[1].enabled);
    EXPECT_FALSE(first.speaker_log()[2].enabled);
}

TEST(HeadlessBackendTest, ClosingTheWindowEndsTheProgramAtItsTick)
{
    HeadlessBackend backend;
    boot_machine(backend);
    backend.close_window(12);
    EXPECT_THROW(
        for (;;) { tick_count(); }, ProgramEnd);
    // The exception must come at tick 12 itself, not at a later one.
    EXPECT_EQ(backend.ticks(), 12u);
}

TEST(HeadlessBackendTest, ScriptedMouseReachesTheDriver)
{
    HeadlessBackend::Options options;
    options.mouse_present = true;
    HeadlessBackend backend(options);
    boot_machine(backend);
    ASSERT_EQ(machine().mouse.reset(), Mouse::DRIVER_PRESENT);
    backend.mouse_move(3, 17, 300);
    backend.mouse_buttons(4, Mouse::LEFT_BUTTON);
    // The moves are scripted for ticks 3 and 4, so time has to reach 4 before the driver can
    // report both.
    while (tick_count() < 4) {
    }
    const Mouse::State state = machine().mouse.read();
    EXPECT_EQ(state.x, 17);
    EXPECT_EQ(state.y, 300);
    EXPECT_EQ(state.buttons, Mouse::LEFT_BUTTON);
}

}  // namespace
