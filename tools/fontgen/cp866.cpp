/*
 * Fills a table from code to Unicode character by taking the control codes from a fixed list and
 * sending every other code through iconv, one byte at a time.
 */
#include "tools/fontgen/cp866.h"

#include <iconv.h>

namespace {

// The display adapter's pictures for the control codes, which iconv rightly leaves as controls.
constexpr std::array<char32_t, 32> CONTROL_SYMBOLS = {
    0,      U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};
constexpr uint8_t DELETE_CODE = 127;
constexpr char32_t DELETE_SYMBOL = U'⌂';

}   // namespace

bool cp866_screen_characters(std::array<char32_t, 256>& characters)
{
    // Naming the byte order keeps iconv from putting a byte order mark before the character, which
    // would fill the four output bytes.
    iconv_t convert = iconv_open("UTF-32LE", "CP866");
    if (convert == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    bool complete = true;
    for (int code = 0; code < 256; ++code) {
        if (code < 32) {
            characters[code] = CONTROL_SYMBOLS[code];
            continue;
        }
        if (code == DELETE_CODE) {
            characters[code] = DELETE_SYMBOL;
            continue;
        }
        char in_byte = static_cast<char>(code);
        uint8_t out_bytes[4] = {};
        char* in = &in_byte;
        char* out = reinterpret_cast<char*>(out_bytes);
        size_t in_left = 1;
        size_t out_left = sizeof out_bytes;
        // One character must fill all four bytes; on a failure the codes from here on keep what
        // the caller had in them.
        if (iconv(convert, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1) || out_left != 0) {
            complete = false;
            break;
        }
        // Code 0x80 gives the bytes 10 04 00 00, which join to U+0410.
        characters[code] = out_bytes[0] | (out_bytes[1] << 8) | (out_bytes[2] << 16) |
                           (static_cast<char32_t>(out_bytes[3]) << 24);
    }
    iconv_close(convert);
    return complete;
}
