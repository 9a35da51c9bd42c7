// Fast-forward: a whole match of the bundled level set, recorded on the headless machine, replayed
// and checked as --verify does it: how many times faster than real time a replay runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/replay/recording_file.h"
#include "game/replay/replay.h"
#include "platform/headless/headless_backend.h"
#include "platform/machine.h"
#include "recorded_match.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path(PAIRFALL_DATA_DIR);
    std::string pattern = (fs::temp_directory_path() / "replay-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return 1;
    }
    const fs::path work = pattern;
    for (const char* file : RECORDED_FILES) {
        if (fs::exists(data / file)) {
            fs::copy_file(data / file, work / file);
        }
    }
    fs::current_path(work);
    if (!record_match({}, "match.pfr")) {
        std::printf("the match did not end\n");
        return 1;
    }
    std::ifstream in("match.pfr", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Recording recording = std::get<Recording>(read_recording(bytes));
    constexpr int RUNS = 100;
    double best_s = 1e9;
    std::string line;
    for (int run = 0; run < RUNS; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (verify_replay(recording, headless_check_machine, line) != 0) {
            std::printf("%s\n", line.c_str());
            return 1;
        }
        best_s = std::min(best_s, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("screen writes of a replay: %llu\n", static_cast<unsigned long long>(machine().video.planar.writes()));
    const double game_s = static_cast<double>(*recording.end_ns) / 1e9;
    std::printf("replay of a whole match: %zu levels, %zu events, game time %.1f s\n", recording.checks.size(),
                recording.events.size(), game_s);
    std::printf("best of %d replays %.4f s of wall time: %.0f times real time\n", RUNS, best_s, game_s / best_s);
    fs::current_path(data);
    fs::remove_all(work);
    return 0;
}
