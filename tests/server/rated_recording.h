#pragma once
#include <cstdint>
#include <vector>

#include "game/replay/recording_file.h"

// One rated match of two new players, "ada" left and "bob" right, recorded once on the headless
// machine in a play directory of the bundled files (after an unrated match in the same run where
// asked): its recording (as read and as bytes), the level file it was played with, and the rating
// file it wrote.
struct RatedRecording {
    Recording recording;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> levels;
    std::vector<uint8_t> written;   // ratings.dat
};
const RatedRecording& rated_recording(bool unrated_first = false);
