#pragma once
#include <array>
#include <cstdint>

// The 102-key PC keyboard (US layout) and the three Windows keys: for every physical key, named by
// its USB HID usage id, what the keyboard controller sends in scan code set 1 and what the BIOS puts
// into its buffer for it.
//
// The grey keys that came with the enhanced keyboard send E0h and then the make code of the key
// they copy (grey arrows the keypad arrows, grey Enter the main Enter, right Ctrl the left one), so
// a program that drops the prefix sees one key. Print Screen and Pause have sequences of their own.
enum class KeyPrefix : uint8_t {
    NONE,
    E0,             // E0 make / E0 make+80h
    PRINT_SCREEN,   // E0 2A E0 37 / E0 B7 E0 AA
    PAUSE,          // E1 1D 45 E1 9D C5 on press, nothing on release
};

struct KeyCode {
    uint16_t usage;
    uint8_t make;          // set 1 make code, after the prefix
    KeyPrefix prefix;
    // The BIOS key word of keyboard service 16h function 00h: scan code in the high byte, the
    // character without and with Shift in the low byte (0 for keys without a character). Keys the
    // BIOS keeps to itself (Shift, Ctrl, Alt, the locks, Print Screen, Pause) have scan code 0 and
    // give no word. The keypad is read as with Num Lock off, Shift giving its digits.
    uint8_t bios_scan;
    uint8_t normal_char;
    uint8_t shifted_char;
    // The key's character depends on the keyboard layout (main block letters, digits, punctuation),
    // so a window system that types text knows it better than this table.
    bool layout;
};

// The shorthands the table below is written in.
namespace key_table {

inline constexpr KeyCode entry(uint16_t usage, uint8_t make, KeyPrefix prefix, uint8_t bios_scan,
                               uint8_t normal_char, uint8_t shifted_char, bool layout = false)
{
    return {usage, make, prefix, bios_scan, normal_char, shifted_char, layout};
}

// A key of the typing block whose character comes from the layout.
inline constexpr KeyCode typed(uint16_t usage, uint8_t make, uint8_t normal_char, uint8_t shifted_char)
{
    return entry(usage, make, KeyPrefix::NONE, make, normal_char, shifted_char, true);
}

// A key without prefix whose BIOS word has no character and the make code as scan code.
inline constexpr KeyCode plain(uint16_t usage, uint8_t make) { return entry(usage, make, KeyPrefix::NONE, make, 0, 0); }

// A grey key: E0h, then its counterpart's make code, and in the BIOS word its counterpart's scan code.
inline constexpr KeyCode grey(uint16_t usage, uint8_t make, uint8_t normal_char = 0, uint8_t shifted_char = 0)
{
    return entry(usage, make, KeyPrefix::E0, make, normal_char, shifted_char);
}

// A key the BIOS handles itself and never puts into the buffer.
inline constexpr KeyCode silent(uint16_t usage, uint8_t make, KeyPrefix prefix = KeyPrefix::NONE)
{
    return entry(usage, make, prefix, 0, 0, 0);
}

}  // namespace key_table

inline constexpr auto KEY_CODES = [] {
    using namespace key_table;
    return std::to_array<KeyCode>({
        // Letters A..Z (usages 04h..1Dh).
        typed(0x04, 0x1E, 'a', 'A'), typed(0x05, 0x30, 'b', 'B'), typed(0x06, 0x2E, 'c', 'C'),
        typed(0x07, 0x20, 'd', 'D'), typed(0x08, 0x12, 'e', 'E'), typed(0x09, 0x21, 'f', 'F'),
        typed(0x0A, 0x22, 'g', 'G'), typed(0x0B, 0x23, 'h', 'H'), typed(0x0C, 0x17, 'i', 'I'),
        typed(0x0D, 0x24, 'j', 'J'), typed(0x0E, 0x25, 'k', 'K'), typed(0x0F, 0x26, 'l', 'L'),
        typed(0x10, 0x32, 'm', 'M'), typed(0x11, 0x31, 'n', 'N'), typed(0x12, 0x18, 'o', 'O'),
        typed(0x13, 0x19, 'p', 'P'), typed(0x14, 0x10, 'q', 'Q'), typed(0x15, 0x13, 'r', 'R'),
        typed(0x16, 0x1F, 's', 'S'), typed(0x17, 0x14, 't', 'T'), typed(0x18, 0x16, 'u', 'U'),
        typed(0x19, 0x2F, 'v', 'V'), typed(0x1A, 0x11, 'w', 'W'), typed(0x1B, 0x2D, 'x', 'X'),
        typed(0x1C, 0x15, 'y', 'Y'), typed(0x1D, 0x2C, 'z', 'Z'),
        // Digits 1..9, 0 (usages 1Eh..27h).
        typed(0x1E, 0x02, '1', '!'), typed(0x1F, 0x03, '2', '@'), typed(0x20, 0x04, '3', '#'),
        typed(0x21, 0x05, '4', '$'), typed(0x22, 0x06, '5', '%'), typed(0x23, 0x07, '6', '^'),
        typed(0x24, 0x08, '7', '&'), typed(0x25, 0x09, '8', '*'), typed(0x26, 0x0A, '9', '('),
        typed(0x27, 0x0B, '0', ')'),
        // Enter, Esc, Backspace, Tab: characters of their own on every layout. Shift+Tab is back-tab.
        entry(0x28, 0x1C, KeyPrefix::NONE, 0x1C, 13, 13), entry(0x29, 0x01, KeyPrefix::NONE, 0x01, 27, 27),
        entry(0x2A, 0x0E, KeyPrefix::NONE, 0x0E, 8, 8), entry(0x2B, 0x0F, KeyPrefix::NONE, 0x0F, 9, 0),
        typed(0x2C, 0x39, ' ', ' '),
        // Punctuation of the typing block; 64h is the 102nd key, between left Shift and Z.
        typed(0x2D, 0x0C, '-', '_'), typed(0x2E, 0x0D, '=', '+'), typed(0x2F, 0x1A, '[', '{'),
        typed(0x30, 0x1B, ']', '}'), typed(0x31, 0x2B, '\\', '|'), typed(0x33, 0x27, ';', ':'),
        typed(0x34, 0x28, '\'', '"'), typed(0x35, 0x29, '`', '~'), typed(0x36, 0x33, ',', '<'),
        typed(0x37, 0x34, '.', '>'), typed(0x38, 0x35, '/', '?'), typed(0x64, 0x56, '\\', '|'),
        silent(0x39, 0x3A),   // Caps Lock
        // F1..F12. F11 and F12 came with the enhanced keyboard and have make codes after Scroll Lock.
        plain(0x3A, 0x3B), plain(0x3B, 0x3C), plain(0x3C, 0x3D), plain(0x3D, 0x3E), plain(0x3E, 0x3F),
        plain(0x3F, 0x40), plain(0x40, 0x41), plain(0x41, 0x42), plain(0x42, 0x43), plain(0x43, 0x44),
        entry(0x44, 0x57, KeyPrefix::NONE, 0x85, 0, 0), entry(0x45, 0x58, KeyPrefix::NONE, 0x86, 0, 0),
        silent(0x46, 0x37, KeyPrefix::PRINT_SCREEN), silent(0x47, 0x46), silent(0x48, 0x1D, KeyPrefix::PAUSE),
        // The grey editing block and arrows.
        grey(0x49, 0x52), grey(0x4A, 0x47), grey(0x4B, 0x49), grey(0x4C, 0x53), grey(0x4D, 0x4F),
        grey(0x4E, 0x51), grey(0x4F, 0x4D), grey(0x50, 0x4B), grey(0x51, 0x50), grey(0x52, 0x48),
        // The numeric keypad: Num Lock, grey / and Enter, then the keys with their own make codes.
        silent(0x53, 0x45), grey(0x54, 0x35, '/', '/'), entry(0x55, 0x37, KeyPrefix::NONE, 0x37, '*', '*'),
        entry(0x56, 0x4A, KeyPrefix::NONE, 0x4A, '-', '-'), entry(0x57, 0x4E, KeyPrefix::NONE, 0x4E, '+', '+'),
        grey(0x58, 0x1C, 13, 13),
        entry(0x59, 0x4F, KeyPrefix::NONE, 0x4F, 0, '1'), entry(0x5A, 0x50, KeyPrefix::NONE, 0x50, 0, '2'),
        entry(0x5B, 0x51, KeyPrefix::NONE, 0x51, 0, '3'), entry(0x5C, 0x4B, KeyPrefix::NONE, 0x4B, 0, '4'),
        entry(0x5D, 0x4C, KeyPrefix::NONE, 0x4C, 0, '5'), entry(0x5E, 0x4D, KeyPrefix::NONE, 0x4D, 0, '6'),
        entry(0x5F, 0x47, KeyPrefix::NONE, 0x47, 0, '7'), entry(0x60, 0x48, KeyPrefix::NONE, 0x48, 0, '8'),
        entry(0x61, 0x49, KeyPrefix::NONE, 0x49, 0, '9'), entry(0x62, 0x52, KeyPrefix::NONE, 0x52, 0, '0'),
        entry(0x63, 0x53, KeyPrefix::NONE, 0x53, 0, '.'),
        // Modifiers; the right Ctrl and Alt are grey copies of the left ones.
        silent(0xE0, 0x1D), silent(0xE1, 0x2A), silent(0xE2, 0x38),
        silent(0xE4, 0x1D, KeyPrefix::E0), silent(0xE5, 0x36), silent(0xE6, 0x38, KeyPrefix::E0),
        // The Windows keys: left, right, menu.
        silent(0xE3, 0x5B, KeyPrefix::E0), silent(0xE7, 0x5C, KeyPrefix::E0), silent(0x65, 0x5D, KeyPrefix::E0),
    });
}();
static_assert(KEY_CODES.size() == 102 + 3);

// The key with this usage id, or nullptr for a key the PC keyboard does not have.
const KeyCode* find_key(uint16_t usage);

// The bytes the controller sends, at most six.
struct ScanBytes {
    std::array<uint8_t, 6> bytes{};
    int count = 0;
};
ScanBytes make_bytes(const KeyCode& key);
ScanBytes break_bytes(const KeyCode& key);

// The BIOS word of the key, 0 when the BIOS gives none.
uint16_t bios_word(const KeyCode& key, bool shift);
