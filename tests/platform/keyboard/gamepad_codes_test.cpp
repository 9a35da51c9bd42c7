/*
 * Checks that each source of key codes other than the keyboard has byte values of its own, so that
 * a single byte tells where a press came from. The bytes that real keys send are first gathered
 * from KEY_CODES, and the codes of gamepads, of the other machine and of the computer are then
 * tested against them and against each other. For gamepads the way back, from code to pad and
 * control, is checked as well. Stick directions are the one intended overlap: they share the codes
 * of the d-pad.
 */
#include "platform/keyboard/gamepad_codes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Every byte a key sends, as the keyboard line carries it.
std::set<uint8_t> keyboard_bytes()
{
    std::set<uint8_t> bytes;
    for (const KeyCode& key : KEY_CODES) {
        // Break bytes count as well as make bytes, because a handler sees both on the same line,
        // along with prefixes such as E0h.
        for (const ScanBytes& sent : {make_bytes(key), break_bytes(key)}) {
            // Only the first count entries are sent; what lies after them in the array is not part
            // of the sequence.
            bytes.insert(sent.bytes.begin(), sent.bytes.begin() + sent.count);
        }
    }
    return bytes;
}

TEST(GamepadCodes, EachButtonDpadDirectionAndTriggerOfBothPadsHasAByteOfItsOwnThatNoKeySends)
{
    const std::set<uint8_t> sent_by_keys = keyboard_bytes();
    std::set<uint8_t> seen;
    for (int pad = 0; pad < GAMEPADS; ++pad) {
        for (int control = 0; control < GAMEPAD_CONTROLS; ++control) {
            const uint8_t code = gamepad_code(pad, control);
            // Zero stands for no code, as remote_code shows below for a key it does not carry.
            EXPECT_NE(code, 0);
            EXPECT_EQ(sent_by_keys.count(code), 0u) << int(code);
            EXPECT_EQ(gamepad_control(code).pad, pad);
            // A stick direction yields a d-pad code, so it is neither new in the set nor turned
            // back into the stick's own control number.
            const bool stick = control >= FIRST_STICK_CONTROL && control < FIRST_TRIGGER_CONTROL;
            if (!stick) {
                EXPECT_TRUE(seen.insert(code).second) << "twice: " << int(code);
                EXPECT_EQ(gamepad_control(code).control, control);
            }
        }
    }
    EXPECT_EQ(seen.size(), size_t(GAMEPADS * GAMEPAD_KEYS));
    for (const uint8_t byte : sent_by_keys) {
        EXPECT_FALSE(is_gamepad_code(byte)) << int(byte);
    }
}

// Either stick pushed one way is the d-pad's direction that way, on each pad.
TEST(GamepadCodes, EachStickDirectionIsTheDpadDirectionItPoints)
{
    // Positions of the d-pad among a pad's controls. Its order is up, down, left, right, while a
    // stick's is left, right, up, down, hence the crossed pairs below.
    constexpr int UP = 11, DOWN = 12, LEFT = 13, RIGHT = 14;
    for (int pad = 0; pad < GAMEPADS; ++pad) {
        // Each stick takes four controls in a row, so the second one starts four after the first.
        for (const int first : {FIRST_STICK_CONTROL, FIRST_STICK_CONTROL + 4}) {
            EXPECT_EQ(gamepad_code(pad, first), gamepad_code(pad, LEFT));
            EXPECT_EQ(gamepad_code(pad, first + 1), gamepad_code(pad, RIGHT));
            EXPECT_EQ(gamepad_code(pad, first + 2), gamepad_code(pad, UP));
            EXPECT_EQ(gamepad_code(pad, first + 3), gamepad_code(pad, DOWN));
        }
    }
    EXPECT_EQ(GAMEPAD_CONTROL_NAMES[size_t(gamepad_control(gamepad_code(1, FIRST_STICK_CONTROL)).control)], "Left");
}

// The machine's own ranges never share a byte, and none is a byte a key sends.
TEST(KeySources, TheGamepadsTheOtherMachineAndTheComputerKeepToRangesOfTheirOwn)
{
    const std::set<uint8_t> sent_by_keys = keyboard_bytes();
    std::set<uint8_t> taken;
    for (int pad = 0; pad < GAMEPADS; ++pad) {
        for (int control = 0; control < GAMEPAD_CONTROLS; ++control) {
            // The result of the insertion is not checked here, since the sticks repeat codes of
            // the d-pad.
            taken.insert(gamepad_code(pad, control));
        }
    }
    for (const uint8_t make : REMOTE_KEYS) {
        const uint8_t code = remote_code(make);
        EXPECT_TRUE(is_remote_code(code));
        EXPECT_FALSE(is_gamepad_code(code));
        EXPECT_TRUE(taken.insert(code).second) << int(code);
    }
    for (int i = 0; i < COMPUTER_CODE_COUNT; ++i) {
        const auto code = uint8_t(COMPUTER_FIRST_CODE + i);
        EXPECT_FALSE(is_gamepad_code(code) || is_remote_code(code));
        EXPECT_TRUE(taken.insert(code).second) << int(code);
    }
    // The three counts add up only if no range overlaps another and the gamepads fill theirs
    // completely.
    EXPECT_EQ(taken.size(), GAMEPAD_CODE_COUNT + REMOTE_CODE_COUNT + COMPUTER_CODE_COUNT);
    for (const uint8_t code : taken) {
        EXPECT_EQ(sent_by_keys.count(code), 0u) << int(code);
        EXPECT_TRUE(is_source_code(code));
    }
    EXPECT_EQ(remote_code(0x3B), 0) << "F1 is not carried";
}

}  // namespace
