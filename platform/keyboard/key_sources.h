#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/keyboard/scan_codes.h"

// Keys that come from somewhere other than the keyboard reach the program's keyboard routine as
// bytes on the keyboard line that no keyboard sends: no make code, no break code, no prefix. A
// press is its byte, as a key's make code is; a release sends nothing, since the break code of a
// byte of 80h or more would be the byte itself. Every such source keeps to a range of its own, so
// that no two share a byte and a key table holds them beside the keyboard's keys. All of them are
// laid out here, from the free bytes up:
//
//   the gamepads         the lowest 34 free bytes (54h..7Bh), 17 a pad
//   the other machine    the next 24 (7Ch..EEh), the keys a network match carries
//   the computer player  the highest eight, F8h..FFh, four a well
//
// Free bytes are left between the other machine's keys and the computer's (EFh..F7h).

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

inline constexpr int GAMEPADS = 2;
inline constexpr int GAMEPAD_KEYS = 17;   // the bytes of one pad (gamepad_codes.h)
inline constexpr size_t GAMEPAD_CODE_COUNT = GAMEPADS * GAMEPAD_KEYS;
inline constexpr size_t REMOTE_CODE_COUNT = 24;
inline constexpr uint8_t COMPUTER_FIRST_CODE = 0xF8;
inline constexpr int COMPUTER_CODE_COUNT = 8;

// The bytes no keyboard sends, lowest first: the gamepads', then the other machine's.
inline constexpr auto FREE_CODES = [] {
    std::array<uint8_t, GAMEPAD_CODE_COUNT + REMOTE_CODE_COUNT> codes{};
    size_t next = 0;
    for (int byte = 1; byte < 256 && next < codes.size(); ++byte) {
        if (!keyboard_sends(uint8_t(byte))) {
            codes[next++] = uint8_t(byte);
        }
    }
    return codes;
}();
static_assert(FREE_CODES.back() != 0 && FREE_CODES.back() < COMPUTER_FIRST_CODE,
              "the gamepads and the other machine below the computer");
static_assert(COMPUTER_FIRST_CODE + COMPUTER_CODE_COUNT - 1 == 0xFF, "the highest bytes of the line");
static_assert([] {
    for (int byte = COMPUTER_FIRST_CODE; byte <= 0xFF; ++byte) {
        if (keyboard_sends(uint8_t(byte))) {
            return false;
        }
    }
    return true;
}(), "no key sends the computer's bytes");

// The index of a byte among FREE_CODES from first on, count of them; -1 when it is none of them.
constexpr int free_code_index(uint8_t byte, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i) {
        if (FREE_CODES[i] == byte) {
            return int(i - first);
        }
    }
    return -1;
}

constexpr uint8_t gamepad_byte(size_t index) { return FREE_CODES[index]; }
constexpr int gamepad_byte_index(uint8_t byte) { return free_code_index(byte, 0, GAMEPAD_CODE_COUNT); }

// The other machine's keys that a network match carries, by their make codes; the n-th arrives
// as the n-th byte of the range. They are the keys players choose for a well: the arrows (the
// keypad's too, which send the same codes), the keys around them, the letter blocks under the left
// and the right hand, and the keys for pause and leaving.
inline constexpr std::array<uint8_t, REMOTE_CODE_COUNT> REMOTE_KEYS = {
    0x48, 0x4B, 0x4D, 0x50, 0x4C, 0x52, 0x53,   // Up, Left, Right, Down, keypad 5, Insert, Delete
    0x39, 0x1C, 0x1D, 0x2A, 0x36, 0x38, 0x0F,   // Space, Enter, Ctrl, left and right Shift, Alt, Tab
    0x11, 0x1E, 0x1F, 0x20,                     // W A S D
    0x17, 0x24, 0x25, 0x26,                     // I J K L
    0x19, 0x01,                                 // P, Esc
};

// The code of the other machine's key with this make code, 0 for a key the match does not carry.
constexpr uint8_t remote_code(uint8_t make)
{
    for (size_t i = 0; i < REMOTE_KEYS.size(); ++i) {
        if (REMOTE_KEYS[i] == make) {
            return FREE_CODES[GAMEPAD_CODE_COUNT + i];
        }
    }
    return 0;
}
constexpr bool is_remote_code(uint8_t byte) { return free_code_index(byte, GAMEPAD_CODE_COUNT, REMOTE_CODE_COUNT) >= 0; }

constexpr bool is_computer_code(uint8_t byte) { return byte >= COMPUTER_FIRST_CODE; }

// Whether a byte is a key of any of the machine's own sources: the keyboard routine takes it as
// a press.
constexpr bool is_source_code(uint8_t byte)
{
    return gamepad_byte_index(byte) >= 0 || is_remote_code(byte) || is_computer_code(byte);
}

// In the input stream the computer's keys are keys like any other, numbered above the USB usage
// ids a keyboard has (those end at E7h): the key numbered 100h + byte sends that byte.
inline constexpr uint16_t SOURCE_KEY_BASE = 0x100;
constexpr uint16_t source_key_usage(uint8_t code) { return static_cast<uint16_t>(SOURCE_KEY_BASE + code); }
// The byte a key number stands for, or 0 when it is no source's key.
constexpr uint8_t source_key_code(uint16_t usage)
{
    const bool source = usage > SOURCE_KEY_BASE && usage <= SOURCE_KEY_BASE + 0xFF &&
                        is_computer_code(static_cast<uint8_t>(usage - SOURCE_KEY_BASE));
    return source ? static_cast<uint8_t>(usage - SOURCE_KEY_BASE) : 0;
}
