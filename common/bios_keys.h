#pragma once
#include <cstdint>

// The keys the text screens of both programs tell apart in a BIOS key word: Esc, Enter, Space,
// Backspace and typed characters by their character code (the low byte), the function and cursor
// keys, which have no character, by their scan code (the high byte).
inline constexpr uint8_t CHAR_BACKSPACE = 8;
inline constexpr uint8_t CHAR_ENTER = 13;
inline constexpr uint8_t CHAR_ESC = 27;
inline constexpr uint8_t CHAR_SPACE = 32;
inline constexpr uint8_t CHAR_PLUS = '+';
inline constexpr uint8_t CHAR_MINUS = '-';

inline constexpr uint8_t SCAN_F1 = 0x3B;
inline constexpr uint8_t SCAN_F2 = 0x3C;
inline constexpr uint8_t SCAN_UP = 0x48;
inline constexpr uint8_t SCAN_PAGE_UP = 0x49;
inline constexpr uint8_t SCAN_LEFT = 0x4B;
inline constexpr uint8_t SCAN_RIGHT = 0x4D;
inline constexpr uint8_t SCAN_DOWN = 0x50;
inline constexpr uint8_t SCAN_PAGE_DOWN = 0x51;

constexpr uint8_t key_character(uint16_t key_word) { return static_cast<uint8_t>(key_word & 0xFF); }
constexpr uint8_t key_scan(uint16_t key_word) { return static_cast<uint8_t>(key_word >> 8); }
// An arrow or another key without a character: only its scan code counts.
constexpr bool is_extended(uint16_t key_word) { return key_character(key_word) == 0; }
