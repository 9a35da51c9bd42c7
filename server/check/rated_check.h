#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "game/replay/recording_file.h"

// A rated match checked by playing it again: its recording (the start, the rating file, every
// input and the hashes of every level end) replayed on the headless check machine with the game's
// own code, bounded in game time and in events, and met with the end each side reports. Only a
// replay that reaches the very end both sides report gives a result to rate.

// What one side says its match came to.
struct ReportedEnd {
    uint16_t levels = 0;          // level ends it saw
    uint64_t state_hash = 0;      // the hash of the game state at the last of them
    std::array<int32_t, 2> score{};
    friend bool operator==(const ReportedEnd&, const ReportedEnd&) = default;
};

struct CheckLimits {
    // Game time: an hour of ticks, six times the longest match people play.
    uint32_t most_ticks = 65'543;
    uint32_t most_events = 400'000;
};

// The rated match as the replay played it: the players as the rating list names them, and the
// scores the rule weighs. A name is the rating file's 13 bytes of code page 866, 0 bytes after a
// shorter one.
inline constexpr size_t RATED_NAME_BYTES = 13;
struct RatedResult {
    std::array<std::array<uint8_t, RATED_NAME_BYTES>, 2> names{};
    std::array<int32_t, 2> score{};
};

struct CheckVerdict {
    bool agrees = false;
    std::string reason;       // when it does not: one line that says why
    ReportedEnd replayed;     // the end the replay reached
    RatedResult result;       // when it agrees
};

// The recording replayed in a scratch directory of its own: the game's read-only files from
// data_dir, the level file the match was played with (as the host sent it), the rating file the
// recording keeps. The current directory is the same after as before.
CheckVerdict check_rated_match(const Recording& recording, std::span<const uint8_t> level_file,
                               const std::filesystem::path& data_dir, const std::array<ReportedEnd, 2>& reported,
                               const CheckLimits& limits = {});
