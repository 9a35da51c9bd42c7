#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The messages of a rated match between a player and the relay server, beside the relay's own
// (relay_messages.h), in their own type numbers: each side's report of the end its match came to,
// with the secret that binds its player's name, and the server's answer to both, the list after
// the match or why it rated nothing. Fixed-width little-endian fields, every size bounded:
//
//   RATED_END     u8 type, u16 level ends, u64 game state hash at the last, two i32 scores,
//                 u8 secret size (16 to 64), the secret
//   RATED_ANSWER  u8 type, u8 rated (1) or not (0), u32 size, then the list as the bytes of a
//                 rating file (whole entries of 21 bytes, at most 999) or the reason (1 to 200
//                 bytes of text)
inline constexpr uint8_t RATED_END_TYPE = 16;
inline constexpr uint8_t RATED_ANSWER_TYPE = 17;
inline constexpr size_t RATED_SECRET_MIN = 16;
inline constexpr size_t RATED_SECRET_MAX = 64;
inline constexpr size_t RATED_LIST_ENTRY_BYTES = 21;
inline constexpr size_t RATED_LIST_MOST_ENTRIES = 999;
inline constexpr size_t RATED_REASON_MAX = 200;
inline constexpr size_t MAX_RATED_END_BYTES = 1 + 2 + 8 + 8 + 1 + RATED_SECRET_MAX;

struct RatedEnd {
    uint16_t levels = 0;
    uint64_t state_hash = 0;
    std::array<int32_t, 2> score{};
    std::vector<uint8_t> secret;
    friend bool operator==(const RatedEnd&, const RatedEnd&) = default;
};

struct RatedAnswer {
    bool rated = false;
    std::vector<uint8_t> list;   // when rated
    std::string reason;          // when not
    friend bool operator==(const RatedAnswer&, const RatedAnswer&) = default;
};

std::vector<uint8_t> encode_rated_end(const RatedEnd& end);
std::optional<RatedEnd> decode_rated_end(std::span<const uint8_t> packet);
std::vector<uint8_t> encode_rated_answer(const RatedAnswer& answer);
// Nothing for a packet that is none: another type, a size out of bounds, a list of part entries,
// a reason that is empty or holds a control character, bytes left over.
std::optional<RatedAnswer> decode_rated_answer(std::span<const uint8_t> packet);
