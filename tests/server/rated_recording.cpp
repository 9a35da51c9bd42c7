/*
 * Plays a rated match in a temporary directory and keeps its recording, level file and rating file
 * in memory, since the directory is gone when record() returns. The results last as long as the
 * process, and the tests share them unchanged.
 */
#include "rated_recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "recorded_match.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RatedRecording record(bool unrated_first)
{
    TempDir play;
    for (const char* file : RECORDED_FILES) {
        if (fs::exists(fs::path(PAIRFALL_DATA_DIR) / file)) {
            fs::copy_file(fs::path(PAIRFALL_DATA_DIR) / file, play.path() / file);
        }
    }
    MatchPattern pattern;
    pattern.rated = true;
    pattern.unrated_first = unrated_first;
    RatedRecording made;
    EXPECT_TRUE(record_match(pattern, "match.pfr"));
    // These names are relative, so play has to be the current directory while they are read.
    made.bytes = contents("match.pfr");
    auto read = read_recording(made.bytes);
    EXPECT_TRUE(std::holds_alternative<Recording>(read)) << std::get<std::string>(read);
    made.recording = std::get<Recording>(read);
    made.levels = contents("level.dat");
    made.written = contents("ratings.dat");
    return made;
}

}  // namespace

const RatedRecording& rated_recording(bool unrated_first)
{
    // The first call records both matches, whichever is asked for; later calls just pick one.
    static const RatedRecording alone = record(false);
    static const RatedRecording after_unrated = record(true);
    return unrated_first ? after_unrated : alone;
}
