#pragma once
#include <string>

// Compares what the monitor shows now with the picture golden_dir/name, pixel for pixel, as a
// GoogleTest expectation; a differing picture is written to actual-<name> in the working
// directory. PAIRFALL_UPDATE_GOLDEN=1 writes the golden picture anew instead.
void expect_frame_matches_golden(const std::string& golden_dir, const std::string& name);
