/*
 * Turns key presses, releases and typed text into what the program reads. While its keyboard
 * handler is installed, keys become scan code bytes on the keyboard line; otherwise presses become
 * words in the BIOS buffer. For keys that key_types_text accepts, the word can come from the text
 * instead: text_typed converts UTF-8 to code page 866 and passes each byte to character_typed.
 */
#include "platform/key_events.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/scan_codes.h"

namespace {

void send(Machine& machine, const ScanBytes& scan)
{
    for (int i = 0; i < scan.count; ++i) {
        machine.keyboard_line.interrupt(scan.bytes[static_cast<size_t>(i)]);
    }
}

// The lead byte's high bits give the length: D0h masked with E0h is C0h, so 2. Any other byte
// counts as 1, so a stray continuation byte is skipped alone.
size_t utf8_sequence_length(uint8_t lead)
{
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// One converter for the whole run; text arrives only on the program's own thread.
class Utf8ToCp866 {
public:
    Utf8ToCp866() : cd_(iconv_open("CP866", "UTF-8")) {}
    ~Utf8ToCp866()
    {
        if (valid()) {
            iconv_close(cd_);
        }
    }
    Utf8ToCp866(const Utf8ToCp866&) = delete;
    Utf8ToCp866& operator=(const Utf8ToCp866&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Calls emit for every character that has a code in code page 866.
    template <typename Emit>
    void convert(const char* utf8, Emit emit)
    {
        char* in = const_cast<char*>(utf8);
        size_t in_left = std::strlen(utf8);
        // Resets the conversion state, so that nothing carries over from the string before.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (in_left > 0) {
            // One output byte at a time: code page 866 has one byte a character.
            char code = 0;
            char* out = &code;
            size_t out_left = 1;
            // With room for one byte, iconv reports an error whenever more text follows, so
            // out_left is tested before result.
            const size_t result = iconv(cd_, &in, &in_left, &out, &out_left);
            if (out_left == 0) {
                emit(static_cast<uint8_t>(code));
            } else if (result == static_cast<size_t>(-1) && errno == EILSEQ) {
                // iconv leaves in at the character it could not convert. The min keeps the
                // unsigned in_left from wrapping when the lead byte promises more bytes than
                // remain.
                const size_t skip = std::min(utf8_sequence_length(static_cast<uint8_t>(*in)), in_left);
                in += skip;
                in_left -= skip;
            } else {
                return;   // an incomplete sequence at the end
            }
        }
    }

private:
    iconv_t cd_;
};

}  // namespace

void key_pressed(Machine& machine, uint16_t usage, bool shift)
{
    const KeyCode* key = find_key(usage);
    if (key == nullptr) {
        return;
    }
    if (machine.keyboard_line.installed()) {
        send(machine, make_bytes(*key));
        return;
    }
    if (const uint16_t word = bios_word(*key, shift); word != 0) {
        machine.bios_keyboard.push(word);
    }
}

void key_repeated(Machine& machine, uint16_t usage, bool shift)
{
    const KeyCode* key = find_key(usage);
    if (key != nullptr && key->prefix != KeyPrefix::PAUSE) {
        key_pressed(machine, usage, shift);
    }
}

void key_released(Machine& machine, uint16_t usage)
{
    const KeyCode* key = find_key(usage);
    // The BIOS buffer takes presses only, so without a handler a release does nothing.
    if (key != nullptr && machine.keyboard_line.installed()) {
        send(machine, break_bytes(*key));
    }
}

bool key_types_text(uint16_t usage)
{
    const KeyCode* key = find_key(usage);
    return key == nullptr || key->layout;
}

void character_typed(Machine& machine, uint16_t usage, uint8_t cp866)
{
    if (machine.keyboard_line.installed()) {
        return;
    }
    const KeyCode* key = find_key(usage);
    const uint8_t scan = key == nullptr ? 0 : key->bios_scan;
    // Scan code 1Eh with character 61h makes the word 1E61h; a key missing from the table gives
    // scan code 0.
    machine.bios_keyboard.push(static_cast<uint16_t>(scan << 8 | cp866));
}

void text_typed(Machine& machine, uint16_t usage, const char* utf8)
{
    static Utf8ToCp866 converter;
    if (converter.valid()) {
        converter.convert(utf8, [&](uint8_t cp866) { character_typed(machine, usage, cp866); });
    }
}
