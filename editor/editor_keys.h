#pragma once
#include <cstdint>

// The BIOS key words the editor tells apart: a character code, or character 0 with a scan code.
inline constexpr uint8_t KEY_ESC = 27;
inline constexpr uint8_t KEY_ENTER = 13;
inline constexpr uint8_t KEY_PLUS = '+';
inline constexpr uint8_t KEY_MINUS = '-';
inline constexpr uint8_t SCAN_UP = 0x48;
inline constexpr uint8_t SCAN_DOWN = 0x50;
inline constexpr uint8_t SCAN_LEFT = 0x4B;
inline constexpr uint8_t SCAN_RIGHT = 0x4D;

constexpr uint8_t key_character(uint16_t key_word) { return static_cast<uint8_t>(key_word & 0xFF); }
constexpr uint8_t key_scan(uint16_t key_word) { return static_cast<uint8_t>(key_word >> 8); }
// An arrow or another key without a character: only its scan code counts.
constexpr bool is_extended(uint16_t key_word) { return key_character(key_word) == 0; }
