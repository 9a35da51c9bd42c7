/*
 * Checks the keyboard, clock, date and mouse services on a headless backend, with no real devices.
 * Keys are scripted on the backend with the tick at which they arrive, and time is read from its
 * own counters, so waits can be compared with exact numbers. The mouse tests need no booted
 * machine and drive a Mouse object directly.
 */
#include <gtest/gtest.h>

#include "common/system_services.h"
#include "common/video_services.h"
#include "platform/input/clock.h"
#include "platform/headless/headless_backend.h"

namespace {

// BIOS key words: the scan code in the high byte and the character in the low one. An arrow has no
// character, so its low byte is 0; Esc has 0x1B, which is 27.
constexpr uint16_t KEY_UP_ARROW = 0x4800;
constexpr uint16_t KEY_A = 0x1E61;
constexpr uint16_t KEY_ESC = 0x011B;

// Each test gets a fresh backend, booted before its body runs, so no keys or ticks carry over.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { boot_machine(backend); }
    HeadlessBackend backend;
};

TEST_F(ServicesTest, KeyAvailableDoesNotConsumeTheKey)
{
    backend.bios_key(0, KEY_A);
    EXPECT_TRUE(key_available());
    EXPECT_TRUE(key_available());
    EXPECT_EQ(read_key(), KEY_A);
    EXPECT_FALSE(key_available());
}

TEST_F(ServicesTest, ReadKeyWaitsForAScriptedKeyAtItsTick)
{
    backend.bios_key(40, KEY_UP_ARROW);
    EXPECT_EQ(read_key(), KEY_UP_ARROW);
    EXPECT_EQ(backend.ticks(), 40u);
}

TEST_F(ServicesTest, ConsoleKeyGivesTheCharacterOnly)
{
    backend.bios_key(0, KEY_UP_ARROW);
    backend.bios_key(0, KEY_ESC);
    EXPECT_EQ(read_console_key(), 0);
    EXPECT_EQ(read_console_key(), 27);
}

TEST_F(ServicesTest, FlushDiscardsWhatWasTypedAndTheBufferHoldsFifteenKeys)
{
    for (int i = 0; i < 20; ++i) {
        // Twenty different codes are pushed without a read between. They must come out from 0x1E00
        // upwards, so a full buffer keeps the oldest keys and drops the newcomers.
        machine().bios_keyboard.push(static_cast<uint16_t>(0x1E00 + i));
    }
    int count = 0;
    while (machine().bios_keyboard.available()) {
        EXPECT_EQ(machine().bios_keyboard.pop(), 0x1E00 + count);
        ++count;
    }
    EXPECT_EQ(count, BiosKeyboard::CAPACITY);

    backend.bios_key(0, KEY_A);
    ASSERT_TRUE(key_available());
    flush_keyboard_dos();
    EXPECT_FALSE(key_available());
}

TEST_F(ServicesTest, BiosKeyboardHearsNothingWhileAHandlerIsInstalled)
{
    machine().keyboard_line.install([](uint8_t) {});
    backend.bios_key(0, KEY_A);
    EXPECT_FALSE(key_available());
    machine().keyboard_line.remove();
    backend.bios_key(backend.ticks(), KEY_ESC);
    // Getting Esc here also shows that the first key was lost while the handler was in, not held
    // back for later.
    EXPECT_EQ(read_key(), KEY_ESC);
}

TEST_F(ServicesTest, ClockRunsAtTheTimerRateAndBusyWaitsInItsUnit)
{
    const uint32_t start = tick_count();
    sleep_seconds(2);
    // 2 s at 18.2065 ticks a second, give or take the poll that reads the clock.
    EXPECT_EQ(tick_count() - start, 36u);

    const uint64_t before = backend.elapsed_ns();
    busy_wait(BUSY_ITERATIONS_PER_TICK);
    EXPECT_EQ(backend.elapsed_ns() - before, TICK_NS);
    busy_wait(5000);   // a fifth of a tick
    EXPECT_EQ(backend.elapsed_ns() - before, TICK_NS + TICK_NS / 5);
}

TEST(ClockTest, TheTickCountGoesOnFromTheCountAtProgramStartAndNeverWraps)
{
    constexpr uint32_t TICKS_A_DAY = 1'573'040;   // where the PC's count turns back to 0 at midnight
    HeadlessBackend::Options options;
    options.first_tick = TICKS_A_DAY - 10;
    HeadlessBackend backend(options);
    boot_machine(backend);
    EXPECT_EQ(tick_count(), TICKS_A_DAY - 10);
    sleep_seconds(2);
    // Two seconds are 36 whole ticks: 10 reach the turning point and 26 go past it. A count that
    // wrapped would give 26 alone.
    EXPECT_EQ(tick_count(), TICKS_A_DAY + 26);
}

TEST_F(ServicesTest, TodayIsTheBackendsDate)
{
    const Date date = today();
    EXPECT_EQ(date.year, 2026);
    EXPECT_EQ(date.month, 12);
    EXPECT_EQ(date.day, 22);
}

TEST(MouseTest, DriverResetRangesAndPointerCount)
{
    Mouse mouse;
    EXPECT_EQ(mouse.reset(), 0);   // no mouse: the driver is absent
    mouse.connect(true);
    EXPECT_EQ(mouse.reset(), Mouse::DRIVER_PRESENT);
    EXPECT_FALSE(mouse.pointer_visible());
    // Hides add up but shows do not: once the pointer is visible, further shows count for nothing,
    // while each hide needs its own show.
    mouse.show();
    EXPECT_TRUE(mouse.pointer_visible());
    mouse.show();   // a second show does not need a second hide
    mouse.hide();
    EXPECT_FALSE(mouse.pointer_visible());
    mouse.hide();
    mouse.show();
    EXPECT_FALSE(mouse.pointer_visible());   // two hides want two shows
    mouse.show();
    EXPECT_TRUE(mouse.pointer_visible());

    mouse.set_horizontal_range(0, 639);
    mouse.set_vertical_range(0, 349);
    mouse.move_to(700, -5);
    EXPECT_EQ(mouse.read().x, 639);
    EXPECT_EQ(mouse.read().y, 0);
    mouse.set_horizontal_range(100, 200);
    // The pointer stood at 639; narrowing the range pulls it to the nearest edge without any move.
    EXPECT_EQ(mouse.read().x, 200);
}

// The backend holds a button change back until the program has seen the one before.
TEST(MouseTest, KnowsWhetherTheProgramHasSeenTheButtons)
{
    Mouse mouse;
    mouse.connect(true);
    EXPECT_TRUE(mouse.buttons_seen());
    mouse.set_buttons(Mouse::LEFT_BUTTON);
    EXPECT_FALSE(mouse.buttons_seen());
    EXPECT_EQ(mouse.peek().buttons, Mouse::LEFT_BUTTON);   // the pointer's drawing is not the program
    EXPECT_FALSE(mouse.buttons_seen());
    // Only read() counts as the program looking; peek() gives the same buttons and leaves the
    // change unseen.
    EXPECT_EQ(mouse.read().buttons, Mouse::LEFT_BUTTON);
    EXPECT_TRUE(mouse.buttons_seen());
    mouse.set_buttons(Mouse::LEFT_BUTTON);   // no change
    EXPECT_TRUE(mouse.buttons_seen());
    mouse.set_buttons(0);
    EXPECT_FALSE(mouse.buttons_seen());
}

}  // namespace
