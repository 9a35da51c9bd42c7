#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "game/replay/recording_file.h"
#include "server/rating/check_request.h"

// A rated match checked by playing it again: its recording (the start, the rating file, every
// input and the hashes of every level end) replayed on the headless check machine with the game's
// own code, bounded in game time and in events, and met with the end each side reports. Only a
// replay that reaches the very end both sides report gives a result to rate.

struct CheckLimits {
    // Game time: an hour of ticks, six times the longest match people play.
    uint32_t most_ticks = 65'543;
    uint32_t most_events = 400'000;
};

// The recording replayed in a scratch directory of its own: the game's read-only files from
// data_dir, the level file the match was played with (as the host sent it), the rating file the
// recording keeps. The current directory is the same after as before.
CheckVerdict check_rated_match(const Recording& recording, std::span<const uint8_t> level_file,
                               const std::filesystem::path& data_dir, const std::array<ReportedEnd, 2>& reported,
                               const CheckLimits& limits = {});
