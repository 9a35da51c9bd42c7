#include "platform/codepage/cp866.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

size_t utf8_sequence_length(uint8_t lead)
{
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// One converter for the whole run; text is converted only on the program's own thread.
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

    std::string convert(std::string_view utf8)
    {
        std::string cp866;
        char* in = const_cast<char*>(utf8.data());
        size_t in_left = utf8.size();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (in_left > 0) {
            // One output byte at a time: code page 866 has one byte a character.
            char code = 0;
            char* out = &code;
            size_t out_left = 1;
            const size_t result = iconv(cd_, &in, &in_left, &out, &out_left);
            if (out_left == 0) {
                cp866 += code;
            } else if (result == static_cast<size_t>(-1) && errno == EILSEQ) {
                const size_t skip = std::min(utf8_sequence_length(static_cast<uint8_t>(*in)), in_left);
                in += skip;
                in_left -= skip;
            } else {
                break;   // an incomplete sequence at the end
            }
        }
        return cp866;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string cp866_from_utf8(std::string_view utf8)
{
    static Utf8ToCp866 converter;
    return converter.valid() ? converter.convert(utf8) : std::string();
}
