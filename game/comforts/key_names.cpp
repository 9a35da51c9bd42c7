/*
 * Turns a key byte into the name shown for it. A table built at compile time maps make codes to
 * names, and key_name asks the gamepad decoder first and falls back to the table. An empty result
 * means the byte has no name, which load_saved_keys uses to refuse a saved table.
 */
#include "game/comforts/key_names.h"

#include <array>
#include <string_view>

#include "platform/keyboard/gamepad_codes.h"

namespace {

// By set 1 make code. The grey keys send their keypad twins' codes after E0h, which the game's
// keyboard routine passes over, so one name stands for both.
constexpr auto MAKE_CODE_NAMES = [] {
    std::array<std::string_view, 128> names{};
    // The place in the list is the code, eight to a row, so an entry added or dropped shifts every
    // name after it. "Left" is fourth in the row that begins at 0x48, hence 0x4B. Codes past
    // "Menu" (0x5D) keep the empty name.
    constexpr std::string_view IN_ORDER[] = {
        "",        "Esc",   "1",      "2",     "3",      "4",          "5",         "6",
        "7",       "8",     "9",      "0",     "-",      "=",          "Backspace", "Tab",
        "Q",       "W",     "E",      "R",     "T",      "Y",          "U",         "I",
        "O",       "P",     "[",      "]",     "Enter",  "Ctrl",       "A",         "S",
        "D",       "F",     "G",      "H",     "J",      "K",          "L",         ";",
        "'",       "`",     "Left Shift", "\\", "Z",     "X",          "C",         "V",
        "B",       "N",     "M",      ",",     ".",      "/",          "Right Shift", "Keypad *",
        "Alt",     "Space", "Caps Lock", "F1", "F2",     "F3",         "F4",        "F5",
        "F6",      "F7",    "F8",     "F9",    "F10",    "Num Lock",   "Scroll Lock", "Home",
        "Up",      "Page Up", "Keypad -", "Left", "Keypad 5", "Right",  "Keypad +",  "End",
        "Down",    "Page Down", "Insert", "Delete", "",   "",           "\\ (102nd)", "F11",
        "F12",     "",      "",       "Left Windows", "Right Windows", "Menu",
    };
    for (size_t code = 0; code < std::size(IN_ORDER); ++code) {
        names[code] = IN_ORDER[code];
    }
    return names;
}();

}  // namespace

std::string key_name(uint8_t key)
{
    const GamepadControl pad = gamepad_control(key);
    if (pad.pad >= 0) {
        return "Pad " + std::to_string(pad.pad + 1) + " " + std::string(GAMEPAD_CONTROL_NAMES[size_t(pad.control)]);
    }
    // The bound matters: a byte of 128 or more that is no gamepad code would index past the table.
    return key < MAKE_CODE_NAMES.size() ? std::string(MAKE_CODE_NAMES[key]) : std::string();
}
