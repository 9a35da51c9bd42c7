// The server's check of a rated match as the relay kept it: a whole rated match of the bundled 16
// levels played by two headless processes through a pairfall-server with a rating list, its
// guest's report forged so that the server keeps the match it relayed; then that record checked
// as the server checks every rated match (pairfall-check started, the record made into the
// players' recording, that replayed, the ends compared): the cost of one check, and how many rated
// matches an hour one core checks.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "net_peer.h"
#include "server/rating/rating_desk.h"
#include "server_process.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "relayed-check-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return 1;
    }
    const fs::path work = pattern;
    fs::current_path(work);
    fs::path kept;
    {
        ServerProcess server({"--max-rate", "1000000", "--database", (work / "ratings.sqlite").string(), "--game-data",
                              PAIRFALL_DATA_DIR});
        if (!server.listening()) {
            std::printf("the server did not start: %s\n", server.errors().c_str());
            return 1;
        }
        const MatchRun match = run_rated_relay_match(work / "match", PAIRFALL_DATA_DIR, server.port(), 120, 4321, true);
        server.stop();
        if (!match.ended || !fs::is_directory(work / "disputed")) {
            std::printf("the match was not kept: %s%s\n", match.host_errors.c_str(), server.errors().c_str());
            return 1;
        }
        kept = fs::directory_iterator(work / "disputed")->path();
    }
    std::string error;
    const std::unique_ptr<RatingStore> store = open_rating_store((work / "check.sqlite").string(), error);
    if (!store) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    constexpr int RUNS = 30;
    DeskLimits limits;
    limits.rated_burst = RUNS;
    limits.most_kept = 0;
    RatingDesk desk(*store, PAIRFALL_CHECK, PAIRFALL_DATA_DIR, work / "kept", limits);
    MatchReport report;
    report.recording = contents(kept);
    for (SideReport& side : report.sides) {
        side = {"127.0.0.1", std::vector<uint8_t>(32, 's'), {}};
    }
    // The ends are nobody's: the whole match is played twice and then found to differ from them.
    double total_s = 0;
    double best_s = 1e9;
    for (int run = 0; run < RUNS; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const DeskAnswer answer = desk.rate(report, 0);
        const double took_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (answer.reason.find("reports an end the replay does not reach") == std::string::npos) {
            std::printf("the check did not play the match through: %s\n", answer.reason.c_str());
            return 1;
        }
        total_s += took_s;
        best_s = std::min(best_s, took_s);
    }
    const double mean_s = total_s / RUNS;
    std::printf("a relayed rated match: %zu bytes as the relay kept it\n", report.recording.size());
    std::printf("checked by the server (checker process, record made into a recording, replayed): best %.2f ms, "
                "mean %.2f ms of %d, %.0f an hour on one core\n",
                best_s * 1e3, mean_s * 1e3, RUNS, 3600.0 / mean_s);
    fs::current_path("/");
    fs::remove_all(work);
    return 0;
}
