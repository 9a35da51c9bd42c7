#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What the server asks of its checker (pairfall-check, which replays a rated match with the game's
// own code) and what the checker answers, on its standard input and output. Fixed-width
// little-endian fields, every size bounded before it is read.
//
//   request  magic "PFCK", u32 recording size, its bytes, u32 level file size, its bytes, then for
//            the left and the right side the end it reports: u16 level ends, u64 state hash at
//            the last, two i32 scores
//   verdict  magic "PFCV", u8 agrees, u16 reason size, its bytes, the end the replay reached (as
//            above), two names of 13 bytes, two i32 scores

inline constexpr uint32_t CHECK_REQUEST_MAGIC = 0x4B434650;   // "PFCK" in the order it is sent
inline constexpr uint32_t CHECK_VERDICT_MAGIC = 0x56434650;   // "PFCV"
// A recording of a match is its header, its rating file (at most a megabyte) and about a
// thousand inputs a minute: 4 MB is far past any match and still a bounded read.
inline constexpr uint32_t MAX_CHECKED_RECORDING = 4u << 20;
inline constexpr uint32_t MAX_CHECKED_LEVELS = 1'000'000;
inline constexpr size_t MAX_REASON = 200;

// What one side says its match came to.
struct ReportedEnd {
    uint16_t levels = 0;          // level ends it saw
    uint64_t state_hash = 0;      // the hash of the game state at the last of them
    std::array<int32_t, 2> score{};
    friend bool operator==(const ReportedEnd&, const ReportedEnd&) = default;
};

// The rated match as the replay played it: the players as the rating list names them (13 bytes of
// code page 866, 0 bytes after a shorter name), and the scores the rule weighs.
inline constexpr size_t RATED_NAME_BYTES = 13;
struct RatedResult {
    std::array<std::array<uint8_t, RATED_NAME_BYTES>, 2> names{};
    std::array<int32_t, 2> score{};
    friend bool operator==(const RatedResult&, const RatedResult&) = default;
};

struct CheckRequest {
    std::vector<uint8_t> recording;
    std::vector<uint8_t> levels;
    std::array<ReportedEnd, 2> reported{};
};

struct CheckVerdict {
    bool agrees = false;
    std::string reason;       // when it does not: one line that says why
    ReportedEnd replayed;     // the end the replay reached
    RatedResult result;       // when it agrees
};

std::vector<uint8_t> encode_check_request(const CheckRequest& request);
std::optional<CheckRequest> decode_check_request(std::span<const uint8_t> bytes);
std::vector<uint8_t> encode_check_verdict(const CheckVerdict& verdict);
std::optional<CheckVerdict> decode_check_verdict(std::span<const uint8_t> bytes);
