/*
 * Turns an entry of the key table into the bytes its press and release send, and into its BIOS
 * word. The prefix kind alone picks the shape of a sequence, and the make code fills it in.
 */
#include "platform/keyboard/scan_codes.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr uint8_t BREAK_BIT = 0x80;
constexpr uint8_t EXTENDED = 0xE0;

ScanBytes bytes_of(std::initializer_list<uint8_t> list)
{
    // The array holds six bytes and the loop does not check, so no list may be longer; Pause fills
    // it exactly.
    ScanBytes out;
    for (uint8_t byte : list) {
        out.bytes[static_cast<size_t>(out.count++)] = byte;
    }
    return out;
}

}  // namespace

const KeyCode* find_key(uint16_t usage)
{
    const auto* found = std::find_if(KEY_CODES.begin(), KEY_CODES.end(), [usage](const KeyCode& k) { return k.usage == usage; });
    // Points into the constant table, so it stays valid and needs no freeing.
    return found == KEY_CODES.end() ? nullptr : found;
}

ScanBytes make_bytes(const KeyCode& key)
{
    switch (key.prefix) {
    case KeyPrefix::NONE:
        return bytes_of({key.make});
    case KeyPrefix::E0:
        return bytes_of({EXTENDED, key.make});
    case KeyPrefix::PRINT_SCREEN:
        // The keyboard pretends a grey key with a fake left Shift press before it.
        return bytes_of({EXTENDED, 0x2A, EXTENDED, key.make});
    case KeyPrefix::PAUSE:
        // Pause is a Ctrl+Num Lock press and release in one go, sent at once on the press.
        return bytes_of({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
    }
    return {};
}

ScanBytes break_bytes(const KeyCode& key)
{
    // A has make code 1Eh and so break code 9Eh.
    const auto released = static_cast<uint8_t>(key.make | BREAK_BIT);
    switch (key.prefix) {
    case KeyPrefix::NONE:
        return bytes_of({released});
    case KeyPrefix::E0:
        return bytes_of({EXTENDED, released});
    case KeyPrefix::PRINT_SCREEN:
        // The reverse of the press: the key goes up first, then the fake Shift (2Ah + 80h = AAh).
        return bytes_of({EXTENDED, released, EXTENDED, 0xAA});
    case KeyPrefix::PAUSE:
        return {};
    }
    return {};
}

uint16_t bios_word(const KeyCode& key, bool shift)
{
    if (key.bios_scan == 0) {
        return 0;
    }
    const uint8_t character = shift ? key.shifted_char : key.normal_char;
    // A with Shift gives 1E41h, F1 gives 3B00h.
    return static_cast<uint16_t>(key.bios_scan << 8 | character);
}
