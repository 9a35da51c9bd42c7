// The server's check of a rated match: a whole rated match of the bundled 16 levels, recorded on
// the headless machine, checked as the server checks one (replayed in a scratch directory of its
// own, every level end met, the end both sides report compared): the cost of one check and how
// many rated matches an hour one core checks.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/replay/recording_file.h"
#include "recorded_match.h"
#include "server/check/rated_check.h"
#include "server/rating/rating_desk.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path(PAIRFALL_DATA_DIR);
    std::string pattern = (fs::temp_directory_path() / "rated-check-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return 1;
    }
    const fs::path work = pattern;
    for (const char* file : RECORDED_FILES) {
        if (fs::exists(data / file) && std::string(file) != "ratings.dat") {
            fs::copy_file(data / file, work / file);
        }
    }
    fs::current_path(work);
    MatchPattern rated;
    rated.rated = true;
    if (!record_match(rated, "match.pfr")) {
        std::printf("the match did not end\n");
        return 1;
    }
    const Recording recording = std::get<Recording>(read_recording(contents("match.pfr")));
    const std::vector<uint8_t> levels = contents("level.dat");
    // The end the replay reaches, as both sides would report it.
    const ReportedEnd end = check_rated_match(recording, levels, data, {}).replayed;
    constexpr int RUNS = 50;
    double best_s = 1e9;
    double total_s = 0;
    for (int run = 0; run < RUNS; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const CheckVerdict verdict = check_rated_match(recording, levels, data, {end, end});
        const double took_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!verdict.agrees) {
            std::printf("%s\n", verdict.reason.c_str());
            return 1;
        }
        best_s = std::min(best_s, took_s);
        total_s += took_s;
    }
    const double game_s = static_cast<double>(*recording.end_ns) / 1e9;
    const double mean_s = total_s / RUNS;
    std::printf("a rated match: %zu levels, %zu events, game time %.1f s\n", recording.checks.size(),
                recording.events.size(), game_s);
    std::printf("check of one match: best %.2f ms, mean %.2f ms of %d (%.0f times real time)\n", best_s * 1e3,
                mean_s * 1e3, RUNS, game_s / mean_s);
    std::printf("rated matches one core checks in an hour: %.0f\n", 3600.0 / mean_s);

    // As the server rates one: pairfall-check started for the match, then the SQLite store.
    std::string error;
    const std::unique_ptr<RatingStore> store = open_rating_store((work / "ratings.sqlite").string(), error);
    if (!store) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    DeskLimits limits;
    limits.rated_burst = RUNS;
    RatingDesk desk(*store, PAIRFALL_CHECK, data, work / "kept", limits);
    const std::string secret = "a secret of thirty-two bytes....";
    MatchReport report;
    report.recording = contents("match.pfr");
    report.levels = levels;
    for (SideReport& side : report.sides) {
        side = {"127.0.0.1", std::vector<uint8_t>(secret.begin(), secret.end()), end};
    }
    report.sides[1].secret[0] ^= 1;
    report.start_rating = 2027;
    double desk_s = 0;
    for (int run = 0; run < RUNS; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const DeskAnswer answer = desk.rate(report, 0);
        desk_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!answer.rated) {
            std::printf("%s\n", answer.reason.c_str());
            return 1;
        }
    }
    std::printf("rated by the server (checker process and store): mean %.2f ms, %.0f an hour on one core\n",
                desk_s / RUNS * 1e3, 3600.0 / (desk_s / RUNS));
    fs::current_path(data);
    fs::remove_all(work);
    return 0;
}
