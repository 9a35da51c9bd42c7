#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/input/input_stream.h"

// A recording (.pfr): everything a run of the game received, from its start, with what it found in
// the play directory and, at every level end, hashes of what it had made of it all. Little-endian
// fixed-width fields:
//
//   header  "PFRECORD", u16 version, u16 breaking-change number, u32 first tick, u16 year, u8 month,
//           u8 day, u32 options that change play (bits), then for each of RECORDED_FILES: u8 present,
//           3 zero bytes, u32 size, u64 hash; then u32 size of the rating file kept whole (NO_COPY
//           when it is not kept) and its bytes; then the same for the key file (keys.dat, which
//           the remember_keys option reads; not in format 1); then u32 record count
//   records u64 time (ns on the machine's clock, never decreasing), u8 kind, u8 0, u16 a, u32 b;
//           a level end (kind LEVEL_END, a the level's number) is followed by u64 hash of the game
//           state and u64 hash of the screen; the last record may be END (a the exit status).
//
// A reader with the same breaking-change number reads any version; the version only tells which
// program wrote the file. Format 1 still reads, as a run that found no key file.
inline constexpr uint16_t RECORDING_VERSION = 2;
inline constexpr uint16_t RECORDING_BREAKING = 2;
inline constexpr uint16_t RECORDING_BREAKING_WITHOUT_KEYS = 1;
inline constexpr uint32_t MAX_RECORDS = 1u << 21;
inline constexpr uint32_t MAX_KEPT_FILE = 1u << 20;
inline constexpr uint32_t NO_COPY = 0xFFFFFFFF;
// The largest file a recording can be: its header, the two files kept whole, every record a level
// end.
inline constexpr size_t MAX_RECORDING_BYTES = 256 + 2 * size_t{MAX_KEPT_FILE} + size_t{MAX_RECORDS} * 32;

// The files the game reads, in the order the header gives them. The rating file is also kept whole,
// since the recorded run may have rewritten it.
inline constexpr std::array<const char*, 5> RECORDED_FILES = {"level.dat", "prim.pic", "font.dat", "fone.dat", "ratings.dat"};
inline constexpr size_t RATINGS_FILE = 4;

struct FileStamp {
    bool present = false;
    uint32_t size = 0;
    uint64_t hash = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct LevelCheck {
    uint64_t at_ns;
    uint16_t level;   // from 1
    uint64_t state_hash;
    uint64_t screen_hash;
    friend bool operator==(const LevelCheck&, const LevelCheck&) = default;
};

struct Recording {
    uint16_t version = RECORDING_VERSION;
    StreamStart start;
    uint32_t play_options = 0;
    std::array<FileStamp, RECORDED_FILES.size()> files{};
    std::optional<std::vector<uint8_t>> ratings_copy;
    std::optional<std::vector<uint8_t>> keys_copy;
    std::vector<InputEvent> events;
    std::vector<LevelCheck> checks;
    // The end of the run: its time and status; absent when the recording stops before it.
    std::optional<uint64_t> end_ns;
    uint8_t end_status = 0;
    // The status of an end where the run did not end but left the recording: a network match that
    // a fault ended, after which the program went on alone.
    static constexpr uint8_t STOPPED_BY_FAULT = 0xFF;
};

std::vector<uint8_t> write_recording(const Recording& recording);
// Checks every length and every value: either the whole recording or one line that says what is
// wrong with it.
std::variant<Recording, std::string> read_recording(std::span<const uint8_t> bytes);
