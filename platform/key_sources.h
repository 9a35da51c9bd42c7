#pragma once
#include <cstdint>

// Keys that come from somewhere other than the keyboard: they reach the program's keyboard routine
// as make and break codes of scan code set 1, like a keyboard's, but from ranges that no keyboard
// sends (a PC keyboard's make codes end at 58h, the Windows keys' at 5Dh). Every such source keeps
// to a range of its own, written here, so that no two share a code and a key table can hold them
// beside the keyboard's keys. In the input stream they are keys like any other, with key numbers of
// their own above the USB usage ids a keyboard has (those end at E7h): the key numbered 100h + code
// sends that make code.
inline constexpr uint8_t COMPUTER_FIRST_CODE = 0x78;   // 78h..7Fh: the computer player, four a well
inline constexpr int COMPUTER_CODE_COUNT = 8;
static_assert(COMPUTER_FIRST_CODE + COMPUTER_CODE_COUNT - 1 <= 0x7F, "a make code is below 80h");

inline constexpr uint16_t SOURCE_KEY_BASE = 0x100;
constexpr uint16_t source_key_usage(uint8_t make_code) { return static_cast<uint16_t>(SOURCE_KEY_BASE + make_code); }
// The make code a key number stands for, or 0 when it is no source's key.
constexpr uint8_t source_key_code(uint16_t usage)
{
    const bool computer = usage >= source_key_usage(COMPUTER_FIRST_CODE) &&
                          usage < source_key_usage(COMPUTER_FIRST_CODE) + COMPUTER_CODE_COUNT;
    return computer ? static_cast<uint8_t>(usage - SOURCE_KEY_BASE) : 0;
}
