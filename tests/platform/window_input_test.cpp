/*
 * Calls WindowInput as a window would, with keys, text, buttons, pointer and clock, and checks
 * which events it pushes to the machine. An interceptor collects those events instead of letting
 * them take effect, so a test that needs the machine to change must change it directly. Whether a
 * keyboard handler is installed decides if a key goes out as a make code or as text. Tests often
 * clear the collected events after their set-up steps, so that only the step in question is
 * compared.
 */
#include "platform/input/window_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/input/input_delivery.h"

namespace {

constexpr uint16_t A = 0x04;
constexpr uint16_t B = 0x05;
constexpr uint16_t ENTER = 0x28;
constexpr uint16_t KEYPAD_ENTER = 0x58;
constexpr uint16_t F1 = 0x3A;
constexpr uint16_t LEFT_CTRL = 0xE0;
constexpr uint64_t MS = 1'000'000;

// A booted machine whose window input is watched: every event it pushes is kept, not delivered.
class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessBackend::Options options;
        options.mouse_present = true;
        backend_ = std::make_unique<HeadlessBackend>(options);
        boot_machine(*backend_);
        // Set after booting and before attach, so whatever the window input pushes from the start
        // is collected.
        machine().input.intercept = [this](const InputEvent& event) { pushed_.push_back(event); };
        input_.attach(machine());
    }
    // The interceptor holds a pointer to this fixture; left in place, a later event would be
    // written into a destroyed object.
    void TearDown() override { machine().input.intercept = nullptr; }

    // The handler does nothing, since only its being installed matters here.
    void install_handler() { machine().keyboard_line.install([](uint8_t) {}); }
    std::vector<InputKind> kinds() const
    {
        std::vector<InputKind> kinds;
        for (const InputEvent& event : pushed_) {
            kinds.push_back(event.kind);
        }
        return kinds;
    }

    std::unique_ptr<HeadlessBackend> backend_;
    WindowInput input_;
    std::vector<InputEvent> pushed_;
};

// What a press and the text it types become, with the program's handler installed or not.
TEST_F(WindowInputTest, AKeyIsItsMakeCodeForAHandlerOrAKeyWithoutTextElseTheTextItTypes)
{
    struct Case {
        bool handler;
        uint16_t usage;
        const char* text;
        std::vector<InputEvent> expected;
    };
    // The last field is 1 for a press, 0 for a release and the character code for text. Enter does
    // type "\r", yet it goes out as a key and not as a character.
    const std::vector<Case> cases = {
        {true, A, "a", {{0, InputKind::KEY_DOWN, A, 1}, {0, InputKind::KEY_UP, A, 0}}},
        {false, A, "a", {{0, InputKind::CHARACTER, A, 'a'}, {0, InputKind::KEY_UP, A, 0}}},
        // A Cyrillic letter arrives as its code page 866 character.
        {false, A, "ф", {{0, InputKind::CHARACTER, A, 0xE4}, {0, InputKind::KEY_UP, A, 0}}},
        {false, F1, "", {{0, InputKind::KEY_DOWN, F1, 1}, {0, InputKind::KEY_UP, F1, 0}}},
        {false, ENTER, "\r", {{0, InputKind::KEY_DOWN, ENTER, 1}, {0, InputKind::KEY_UP, ENTER, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usage);
        pushed_.clear();
        if (c.handler) {
            install_handler();
        } else {
            // Cases share one machine, so a handler left by an earlier case has to go.
            machine().keyboard_line.remove();
        }
        EXPECT_FALSE(input_.key_down(c.usage, false, true, false, 0));
        // Only the text is passed, yet the expected character event names the key as well: the
        // input remembers it from key_down, so the text has to follow its own key's press.
        input_.text_typed(c.text);
        input_.key_up(c.usage);
        EXPECT_EQ(pushed_, c.expected);
    }
}

TEST_F(WindowInputTest, AltEnterSwitchesTheFullScreenOnceAndNeverReachesTheProgram)
{
    install_handler();
    for (const uint16_t enter : {ENTER, KEYPAD_ENTER}) {
        pushed_.clear();
        // True tells the caller to switch the full screen. False only means no switch: it is
        // returned both for a key passed on and for the swallowed repeat below.
        EXPECT_TRUE(input_.key_down(enter, false, false, true, 0));
        // The desktop repeats a held Enter: no second switch.
        EXPECT_FALSE(input_.key_down(enter, true, false, true, 600 * MS));
        // Alt let go before Enter: Enter's release is still the window's.
        input_.key_up(enter);
        EXPECT_TRUE(pushed_.empty());
        // The next Enter without Alt is the program's again.
        EXPECT_FALSE(input_.key_down(enter, false, false, false, 0));
        input_.key_up(enter);
        EXPECT_EQ(kinds(), (std::vector<InputKind>{InputKind::KEY_DOWN, InputKind::KEY_UP}));
    }
}

TEST_F(WindowInputTest, OnlyTheKeyPressedLastRepeatsAndARepeatDroppedTypesNothing)
{
    install_handler();
    input_.key_down(A, false, false, false, 0);
    input_.key_down(B, false, false, false, 0);
    pushed_.clear();
    // The desktop still repeats a, which a PC keyboard no longer would.
    EXPECT_FALSE(input_.key_down(A, true, false, false, 600 * MS));
    // With a handler installed, text is ignored anyway. Taking it away means that only the dropped
    // repeat can be the reason why nothing is typed.
    machine().keyboard_line.remove();
    input_.text_typed("a");
    EXPECT_TRUE(pushed_.empty());
    install_handler();
    input_.key_down(B, true, true, false, 600 * MS);
    EXPECT_EQ(pushed_, (std::vector<InputEvent>{{0, InputKind::KEY_REPEAT, B, 1}}));
}

TEST_F(WindowInputTest, AHeldCtrlRepeatsOnTheWindowsClock)
{
    install_handler();
    // The rate is set before the press, which puts the first repeat at exactly 500 ms.
    input_.set_rate(500 * MS, 100 * MS);
    input_.key_down(LEFT_CTRL, false, false, false, 0);
    pushed_.clear();
    input_.repeat_if_due(499 * MS, false);
    EXPECT_TRUE(pushed_.empty());
    EXPECT_EQ(input_.next_repeat_ns(), 500 * MS);
    // The due time itself counts: nothing at 499 ms, one repeat at 500 ms.
    input_.repeat_if_due(500 * MS, true);
    EXPECT_EQ(pushed_, (std::vector<InputEvent>{{0, InputKind::KEY_REPEAT, LEFT_CTRL, 1}}));
}

TEST_F(WindowInputTest, TheButtonsWaitWhileThePointerShowsUntilTheProgramHasReadThem)
{
    machine().mouse.reset();
    // Hidden: nothing waits.
    input_.set_buttons(Mouse::LEFT_BUTTON);
    EXPECT_FALSE(input_.holds_back_button());
    machine().mouse.show();
    // Shown, and the press not yet delivered: the release waits.
    EXPECT_TRUE(input_.holds_back_button());
    // Delivers the press by hand, as the interceptor kept it. Delivery alone is not enough: until
    // the program reads the mouse, a release let through could wipe out the press unseen.
    machine().mouse.set_buttons(Mouse::LEFT_BUTTON);
    EXPECT_TRUE(input_.holds_back_button());
    // Delivered and read.
    machine().mouse.read();
    EXPECT_FALSE(input_.holds_back_button());
}

TEST_F(WindowInputTest, ThePointerMovesOnlyWhenItsPixelChanges)
{
    input_.pointer_at(10, 20);
    // The same pixel again, so three calls give two events.
    input_.pointer_at(10, 20);
    input_.pointer_at(11, 20);
    EXPECT_EQ(pushed_, (std::vector<InputEvent>{{0, InputKind::MOUSE_MOVE, 10, 20}, {0, InputKind::MOUSE_MOVE, 11, 20}}));
}

TEST_F(WindowInputTest, TheClockJumpsOnlyWhenRealTimeIsMoreThanATickAheadAndTheDateWhenItChanges)
{
    // Exactly one tick ahead is still within bounds; the jump needs more than that.
    input_.catch_up(TICK_NS);
    EXPECT_TRUE(pushed_.empty());
    input_.catch_up(TICK_NS + 3 * MS);
    // The time travels in microseconds, hence the division of the nanoseconds by 1000.
    EXPECT_EQ(pushed_, (std::vector<InputEvent>{{0, InputKind::CATCH_UP, 0, (TICK_NS + 3 * MS) / 1000}}));
    pushed_.clear();
    input_.note_date(machine().input.today());
    EXPECT_TRUE(pushed_.empty());
    input_.note_date({2027, 1, 3});
    // Month and day share one number, the month in the high byte: 3 January is 1 * 256 + 3 = 259.
    EXPECT_EQ(pushed_, (std::vector<InputEvent>{{0, InputKind::DATE, 2027, 1 * 256 + 3}}));
}

}  // namespace
