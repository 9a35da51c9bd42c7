#pragma once
#include <cstdint>

// Keys that come from somewhere other than the keyboard reach the program's keyboard routine as
// bytes on the keyboard line that no keyboard sends: no make code, no break code, no prefix. A
// press is its byte, as a key's make code is; a release sends nothing, since the break code of a
// byte of 80h or more would be the byte itself. Every such source keeps to a range of its own, so
// that no two share a byte and a key table holds them beside the keyboard's keys: the gamepads
// take the free bytes from the lowest up (54h onwards), the computer player the highest eight.
inline constexpr uint8_t COMPUTER_FIRST_CODE = 0xF8;   // F8h..FFh: the computer player, four a well
inline constexpr int COMPUTER_CODE_COUNT = 8;
static_assert(COMPUTER_FIRST_CODE + COMPUTER_CODE_COUNT - 1 == 0xFF, "the highest bytes of the line");

constexpr bool is_computer_code(uint8_t byte) { return byte >= COMPUTER_FIRST_CODE; }

// In the input stream they are keys like any other, numbered above the USB usage ids a keyboard
// has (those end at E7h): the key numbered 100h + byte sends that byte.
inline constexpr uint16_t SOURCE_KEY_BASE = 0x100;
constexpr uint16_t source_key_usage(uint8_t code) { return static_cast<uint16_t>(SOURCE_KEY_BASE + code); }
// The byte a key number stands for, or 0 when it is no source's key.
constexpr uint8_t source_key_code(uint16_t usage)
{
    const bool source = usage > SOURCE_KEY_BASE && usage <= SOURCE_KEY_BASE + 0xFF &&
                        is_computer_code(static_cast<uint8_t>(usage - SOURCE_KEY_BASE));
    return source ? static_cast<uint8_t>(usage - SOURCE_KEY_BASE) : 0;
}
