#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/scratch_directory.h"

// A whole match (unrated unless the pattern asks) of the level file in the current directory, played on the headless machine
// by two players who press their keys by a fixed rule (a move now and then, then the drop), recorded
// as the game records a match in the window: the recording is written to the file named. The same
// first tick and pattern give the same recording. False when the match did not come to its end.
struct MatchPattern {
    uint32_t first_tick = 4321;
    uint32_t seed = 1;            // which moves the players make
    uint32_t ticks_a_key = 6;     // how often a player presses a key
    bool rated = false;           // a rated match of two new players, "ada" left and "bob" right
    bool unrated_first = false;   // with rated: after an unrated match in the same run
};
bool record_match(const MatchPattern& pattern, const std::string& file);

// Copies the data files a match is recorded with (those of RECORDED_FILES that data holds) into the
// scratch directory and enters it, so that nothing a match writes lands beside them. False after a
// line on standard error.
bool enter_copy_of_data(ScratchDirectory& work, const std::filesystem::path& data);
