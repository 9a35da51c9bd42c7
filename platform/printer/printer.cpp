#include "platform/printer/printer.h"

#include <iconv.h>

#include <array>
#include <cstdio>

namespace {

constexpr uint8_t LINE_FEED = 10;
constexpr uint8_t ESCAPE = 27;
constexpr uint8_t DELETE = 127;
constexpr uint8_t SELECT_CHARACTER_TABLE = 'm';
// ESC m n: n = 4 prints the codes 128..159 as characters, n = 0 takes them as control codes. The
// printers accept n both as a number and as its digit.
constexpr bool prints_upper_controls(uint8_t n) { return n == 4 || n == '4'; }
constexpr bool takes_upper_controls(uint8_t n) { return n == 0 || n == '0'; }
constexpr bool is_upper_control(uint8_t byte) { return byte >= 128 && byte < 160; }

// The UTF-8 text of every code page 866 character, with a NUL after it.
using Utf8Table = std::array<std::array<char, 4>, 256>;

Utf8Table make_utf8_table()
{
    Utf8Table table{};
    iconv_t convert = iconv_open("UTF-8", "CP866");
    if (convert == reinterpret_cast<iconv_t>(-1)) {
        // Without the converter the plain ASCII still prints.
        for (int code = 0; code < 128; ++code) {
            table[code][0] = static_cast<char>(code);
        }
        return table;
    }
    for (int code = 0; code < 256; ++code) {
        char in_byte = static_cast<char>(code);
        char* in = &in_byte;
        char* out = table[code].data();
        size_t in_left = 1;
        size_t out_left = table[code].size() - 1;
        if (iconv(convert, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1)) {
            table[code] = {'?'};
        }
    }
    iconv_close(convert);
    return table;
}

}   // namespace

uint8_t Printer::status()
{
    FILE* file = std::fopen(path_.c_str(), "ab");
    if (file == nullptr) {
        return STATUS_NOT_READY;
    }
    std::fclose(file);
    return STATUS_READY;
}

void Printer::send(uint8_t byte)
{
    if (on_send) {
        on_send(byte);
    }
    switch (escape_) {
    case Escape::ESC:
        escape_ = byte == SELECT_CHARACTER_TABLE ? Escape::ESC_M : Escape::NONE;
        if (escape_ == Escape::ESC_M) {
            return;
        }
        break;   // an escape sequence we do not know: the byte after ESC prints as it is
    case Escape::ESC_M:
        escape_ = Escape::NONE;
        if (prints_upper_controls(byte)) {
            print_upper_controls_ = true;
        } else if (takes_upper_controls(byte)) {
            print_upper_controls_ = false;
        }
        return;
    case Escape::NONE:
        break;
    }

    if (byte == ESCAPE) {
        escape_ = Escape::ESC;
        return;
    }
    if (byte == LINE_FEED) {
        emit_utf8("\n");
        return;
    }
    // A carriage return needs no character in a text file, where every line starts at the left;
    // the other control codes, and 128..159 while they count as such, have nothing to show.
    const bool printable =
        byte >= 32 && byte != DELETE && (!is_upper_control(byte) || print_upper_controls_);
    if (printable) {
        static const Utf8Table UTF8 = make_utf8_table();
        emit_utf8(UTF8[byte].data());
    }
}

// Opened for every character, so that each byte is in the file as soon as it is sent, however the
// program ends.
void Printer::emit_utf8(const char* text)
{
    FILE* file = std::fopen(path_.c_str(), "ab");
    if (file == nullptr) {
        return;
    }
    std::fputs(text, file);
    std::fclose(file);
}
