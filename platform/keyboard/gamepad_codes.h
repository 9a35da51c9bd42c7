#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/keyboard/key_sources.h"

// Gamepads on the keyboard line. A game that reads scan codes from its own keyboard routine takes
// any byte as a key, so each button, d-pad direction and trigger of two gamepads is given a byte of
// its own that the keyboard never sends (platform/keyboard/key_sources.h): a press is that byte on the line,
// as a key's make code is, and nothing a keyboard key does changes.
// The controls in the order of SDL's game controller buttons, then the stick directions and the
// triggers pressed past half-way.
inline constexpr std::array<std::string_view, 25> GAMEPAD_CONTROL_NAMES = {
    "A",          "B",           "X",          "Y",           "Back",       "Guide",        "Start",
    "L-stick",    "R-stick",     "LB",         "RB",          "Up",         "Down",         "Left",
    "Right",      "L-stick left", "L-stick right", "L-stick up", "L-stick down", "R-stick left",
    "R-stick right", "R-stick up", "R-stick down", "LT",        "RT",
};
inline constexpr int GAMEPAD_CONTROLS = int(GAMEPAD_CONTROL_NAMES.size());
inline constexpr int FIRST_STICK_CONTROL = 15;   // left, right, up, down of the left stick, then the right
inline constexpr int FIRST_TRIGGER_CONTROL = 23;

// Each stick direction, of either stick, is the d-pad's direction to the game: the same byte, so
// that a pad needs 17 bytes and a key defined on the d-pad is played with either stick too. The
// byte of each control, as its index among the pad's GAMEPAD_KEYS; the first control of a byte
// names it.
inline constexpr std::array<int, GAMEPAD_CONTROLS> GAMEPAD_KEY_OF_CONTROL = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,   // the buttons and the d-pad
    13, 14, 11, 12,                                     // the left stick: Left, Right, Up, Down
    13, 14, 11, 12,                                     // the right stick likewise
    15, 16,                                             // LT, RT
};
static_assert(GAMEPAD_KEY_OF_CONTROL.back() == GAMEPAD_KEYS - 1);

constexpr uint8_t gamepad_code(int pad, int control)
{
    return gamepad_byte(size_t(pad * GAMEPAD_KEYS + GAMEPAD_KEY_OF_CONTROL[size_t(control)]));
}

// The pad (0 or 1) and the control that names a gamepad byte; pad -1 for any other byte.
struct GamepadControl {
    int pad = -1;
    int control = 0;
};
constexpr GamepadControl gamepad_control(uint8_t byte)
{
    const int index = gamepad_byte_index(byte);
    if (index < 0) {
        return {};
    }
    for (int control = 0; control < GAMEPAD_CONTROLS; ++control) {
        if (GAMEPAD_KEY_OF_CONTROL[size_t(control)] == index % GAMEPAD_KEYS) {
            return {index / GAMEPAD_KEYS, control};
        }
    }
    return {};
}
constexpr bool is_gamepad_code(uint8_t byte) { return gamepad_byte_index(byte) >= 0; }
