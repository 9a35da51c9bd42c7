#pragma once
#include <array>
#include <cstdint>

#include "platform/scan_codes.h"

// The keyboard line carries make codes 1 to 127 of scan code set 1, and a program's key table
// stores them. Beside the PC keyboard's own codes (scan_codes.h: 01h to 58h and 5Bh to 5Dh) the
// machine puts keys of its own on the line, in ranges that no keyboard sends and that never
// overlap, so that a program that asks for "a key" takes them as it takes any other:
//
//   5Eh to 67h   the buttons of a gamepad
//   68h to 7Fh   the keys of the other machine in a network match
//
// 54h, 55h, 59h and 5Ah are left free: keyboards of other countries send them.
inline constexpr uint8_t GAMEPAD_FIRST_CODE = 0x5E;
inline constexpr uint8_t GAMEPAD_LAST_CODE = 0x67;
inline constexpr uint8_t REMOTE_FIRST_CODE = 0x68;
inline constexpr uint8_t REMOTE_LAST_CODE = 0x7F;

// The other machine's keys that a network match carries, by their make codes; the n-th arrives
// as REMOTE_FIRST_CODE + n. They are the keys players choose for a well: the arrows (the keypad's
// too, which send the same codes), the keys around them, the letter blocks under the left and the
// right hand, and the keys for pause and leaving.
inline constexpr std::array<uint8_t, 24> REMOTE_KEYS = {
    0x48, 0x4B, 0x4D, 0x50, 0x4C, 0x52, 0x53,   // Up, Left, Right, Down, keypad 5, Insert, Delete
    0x39, 0x1C, 0x1D, 0x2A, 0x36, 0x38, 0x0F,   // Space, Enter, Ctrl, left and right Shift, Alt, Tab
    0x11, 0x1E, 0x1F, 0x20,                     // W A S D
    0x17, 0x24, 0x25, 0x26,                     // I J K L
    0x19, 0x01,                                 // P, Esc
};
static_assert(REMOTE_FIRST_CODE + REMOTE_KEYS.size() - 1 == REMOTE_LAST_CODE);

// The code of the other machine's key with this make code, 0 for a key the match does not carry.
constexpr uint8_t remote_code(uint8_t make)
{
    for (size_t i = 0; i < REMOTE_KEYS.size(); ++i) {
        if (REMOTE_KEYS[i] == make) {
            return static_cast<uint8_t>(REMOTE_FIRST_CODE + i);
        }
    }
    return 0;
}

// No key of the keyboard sends a code of the two ranges.
static_assert([] {
    for (const KeyCode& key : KEY_CODES) {
        if (key.make >= GAMEPAD_FIRST_CODE) {
            return false;
        }
    }
    return GAMEPAD_LAST_CODE + 1 == REMOTE_FIRST_CODE;
}());
