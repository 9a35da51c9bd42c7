#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/scan_codes.h"

// Gamepads on the keyboard line. A game that reads scan codes from its own keyboard routine takes
// any byte as a key, so each button, d-pad direction and stick direction of two gamepads is given a
// byte of its own that the keyboard never sends (no make code, no break code, no prefix): a press
// is that byte on the line, as a key's make code is, and nothing a keyboard key does changes.
inline constexpr int GAMEPADS = 2;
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

// Every byte the keyboard sends: make and break codes of every key, the prefixes.
constexpr bool keyboard_sends(uint8_t byte)
{
    if (byte == 0xE0 || byte == 0xE1) {
        return true;
    }
    for (const KeyCode& key : KEY_CODES) {
        if ((byte & 0x7F) == key.make) {
            return true;
        }
    }
    return false;
}

// The bytes no keyboard sends, lowest first: the first pad's controls, then the second's.
inline constexpr auto GAMEPAD_CODES = [] {
    std::array<uint8_t, GAMEPADS * GAMEPAD_CONTROLS> codes{};
    size_t next = 0;
    for (int byte = 1; byte < 256 && next < codes.size(); ++byte) {
        if (!keyboard_sends(uint8_t(byte))) {
            codes[next++] = uint8_t(byte);
        }
    }
    return codes;
}();
static_assert(GAMEPAD_CODES.back() != 0, "too few bytes the keyboard never sends");

constexpr uint8_t gamepad_code(int pad, int control) { return GAMEPAD_CODES[size_t(pad * GAMEPAD_CONTROLS + control)]; }

// The pad (0 or 1) and control of a gamepad byte; pad -1 for any other byte.
struct GamepadControl {
    int pad = -1;
    int control = 0;
};
constexpr GamepadControl gamepad_control(uint8_t byte)
{
    for (size_t i = 0; i < GAMEPAD_CODES.size(); ++i) {
        if (GAMEPAD_CODES[i] == byte) {
            return {int(i) / GAMEPAD_CONTROLS, int(i) % GAMEPAD_CONTROLS};
        }
    }
    return {};
}
constexpr bool is_gamepad_code(uint8_t byte) { return gamepad_control(byte).pad >= 0; }
