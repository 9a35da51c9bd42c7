// Fast-forward: a whole match of the bundled level set, recorded on the headless machine, replayed
// and checked as --verify does it: how many times faster than real time a replay runs.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "common/data_file.h"
#include "game/replay/recording_file.h"
#include "game/replay/replay.h"
#include "platform/headless/headless_backend.h"
#include "platform/machine.h"
#include "recorded_match.h"

namespace fs = std::filesystem;

// Records one match into a scratch directory, reads the file back and parses it once, then times
// repeated checks of that one parsed recording. The steps depend on each other in that order, and
// the first that fails prints its reason or just ends the program with status 1, so speed figures
// appear only when every run passed.
int main(int argc, char** argv)
{
    const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path(PAIRFALL_DATA_DIR);
    ScratchDirectory work("replay-bench");
    if (!enter_copy_of_data(work, data)) {
        return 1;
    }
    if (!record_match({}, "match.pfr")) {
        std::printf("the match did not end\n");
        return 1;
    }
    const std::optional<std::vector<uint8_t>> bytes = read_data_file("match.pfr", MAX_RECORDING_BYTES);
    // A file that could not be read becomes an empty vector here, so the parser judges that case
    // too.
    const std::variant<Recording, std::string> read = read_recording(bytes.value_or(std::vector<uint8_t>{}));
    if (const std::string* wrong = std::get_if<std::string>(&read)) {
        std::printf("match.pfr: %s\n", wrong->c_str());
        return 1;
    }
    const Recording& recording = std::get<Recording>(read);
    constexpr int RUNS = 100;
    // Starts far above a real run's time, so the first run always replaces it.
    double best_s = 1e9;
    std::string line;
    for (int run = 0; run < RUNS; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (verify_replay(recording, headless_check_machine, line) != 0) {
            std::printf("%s\n", line.c_str());
            return 1;
        }
        // The least time is kept, as other work on the machine can only lengthen a run.
        best_s = std::min(best_s, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("screen writes of a replay: %llu\n", static_cast<unsigned long long>(machine().video.planar.writes()));
    const double game_s = static_cast<double>(*recording.end_ns) / 1e9;
    std::printf("replay of a whole match: %zu levels, %zu events, game time %.1f s\n", recording.checks.size(),
                recording.events.size(), game_s);
    // For example, 600 s of game time replayed in 0.05 s prints 12000 times.
    std::printf("best of %d replays %.4f s of wall time: %.0f times real time\n", RUNS, best_s, game_s / best_s);
    return 0;
}
