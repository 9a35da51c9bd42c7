#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The code that names a match on a relay server: 40 random bits written as eight characters of
// Crockford's base 32, which leaves out I, L, O and U, so that no two of its characters look
// alike; read back, O is taken for 0 and I and L for 1, case and a dash are ignored. A player
// writes it as +K7Q2-XW4M, the plus telling a code from a host name.
inline constexpr int INVITE_CODE_CHARACTERS = 8;
inline constexpr int INVITE_CODE_BITS = 5 * INVITE_CODE_CHARACTERS;
inline constexpr uint64_t INVITE_CODE_LIMIT = uint64_t(1) << INVITE_CODE_BITS;

// "+K7Q2-XW4M" for the code's value (below INVITE_CODE_LIMIT).
std::string invite_code_text(uint64_t code);
// The value of what a player typed, with or without the plus and the dash, in either case;
// nothing for anything else.
std::optional<uint64_t> parse_invite_code(std::string_view text);
// A new code from the system's cryptographic random source; nothing when it gives none.
std::optional<uint64_t> random_invite_code();
