/*
 * Turns a 40-bit match code into text a player can type and back, and draws new codes at random.
 * Writing takes five bits at a time as an index into DIGITS, and reading uses the table inverted
 * from DIGITS at compile time, so the two cannot disagree.
 */
#include "game/options/invite_code.h"

#include <sys/random.h>

#include <array>

namespace {

constexpr std::string_view DIGITS = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
static_assert(DIGITS.size() == 32);

// The value of each character a player may type, -1 for none: the digits, both cases, and the
// look-alikes of 0 and 1.
constexpr std::array<int8_t, 128> digit_values()
{
    std::array<int8_t, 128> values{};
    // 0 is a digit's value, so an unused character needs the -1.
    values.fill(-1);
    for (size_t i = 0; i < DIGITS.size(); ++i) {
        const char c = DIGITS[i];
        values[static_cast<size_t>(c)] = static_cast<int8_t>(i);
        if (c >= 'A' && c <= 'Z') {
            values[static_cast<size_t>(c - 'A' + 'a')] = static_cast<int8_t>(i);
        }
    }
    for (const char c : {'O', 'o'}) {
        values[static_cast<size_t>(c)] = 0;
    }
    for (const char c : {'I', 'i', 'L', 'l'}) {
        values[static_cast<size_t>(c)] = 1;
    }
    return values;
}
constexpr std::array<int8_t, 128> DIGIT_VALUES = digit_values();

}  // namespace

std::string invite_code_text(uint64_t code)
{
    std::string text = "+";
    // Highest five bits first; the dash follows the fourth character, at i == 4. A code of 33
    // gives +0000-0011.
    for (int i = INVITE_CODE_CHARACTERS - 1; i >= 0; --i) {
        text += DIGITS[(code >> (5 * i)) & 31];
        if (i == INVITE_CODE_CHARACTERS / 2) {
            text += '-';
        }
    }
    return text;
}

std::optional<uint64_t> parse_invite_code(std::string_view text)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    uint64_t code = 0;
    int digits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // One dash, between the two halves.
        if (c == '-' && digits == INVITE_CODE_CHARACTERS / 2 && text[i - 1] != '-') {
            // With four digits read, i is at least 4, so text[i - 1] exists. A second dash in a
            // row has no digit value and is refused below.
            continue;
        }
        // A ninth digit is refused before the shift, which keeps the code below INVITE_CODE_LIMIT.
        if (c >= DIGIT_VALUES.size() || DIGIT_VALUES[c] < 0 || digits == INVITE_CODE_CHARACTERS) {
            return std::nullopt;
        }
        code = code << 5 | static_cast<uint64_t>(DIGIT_VALUES[c]);
        ++digits;
    }
    if (digits != INVITE_CODE_CHARACTERS) {
        return std::nullopt;
    }
    return code;
}

std::optional<uint64_t> random_invite_code()
{
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        return std::nullopt;
    }
    // The limit is a power of two, so the mask keeps the low 40 bits and favours no code.
    return bits & (INVITE_CODE_LIMIT - 1);
}
