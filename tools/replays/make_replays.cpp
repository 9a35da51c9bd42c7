// Makes the recordings of tests/replays and what verifying each must print: make_replays DATA_DIR
// OUT_DIR. The matches are played on a copy of the data files, so that nothing is left beside them.
#include <cstdio>
#include <filesystem>

#include "game/replay/recording_file.h"
#include "recorded_match.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_replays DATA_DIR OUT_DIR\n");
        return 2;
    }
    const fs::path data = fs::absolute(argv[1]);
    const fs::path out = fs::absolute(argv[2]);
    ScratchDirectory work("make-replays");
    if (!enter_copy_of_data(work, data)) {
        return 1;
    }
    const struct {
        const char* name;
        MatchPattern pattern;
    } replays[] = {
        {"drops.pfr", {4321, 1, 6}},
        {"moves.pfr", {777'000, 9, 4}},
    };
    int status = 0;
    for (const auto& replay : replays) {
        if (!record_match(replay.pattern, (out / replay.name).string())) {
            std::fprintf(stderr, "make_replays: the match of %s did not end\n", replay.name);
            status = 1;
        }
    }
    return status;
}
