// Matches between two headless machines over ENet on 127.0.0.1, one after another, as fast as the
// lockstep allows: prints one line a match and the count of those whose two sides disagreed.
#include <cstdio>
#include <cstdlib>

#include "free_port.h"
#include "net_peer.h"
#include "tests/support/temp_dir.h"

int main(int argc, char** argv)
{
    const int matches = argc > 1 ? std::atoi(argv[1]) : 5;
    int desyncs = 0, failed = 0;
    for (int i = 0; i < matches; ++i) {
        TempDir directory;
        const auto start = std::chrono::steady_clock::now();
        const MatchRun match = run_match(directory.path(), PAIRFALL_DATA_DIR, free_udp_port(), 0, 120);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const bool ended = match.ended && match.host.finished && match.guest.finished;
        const bool same = match.host.level_screens == match.guest.level_screens &&
                          match.host.final_state == match.guest.final_state && match.host.levels == match.guest.levels;
        desyncs += ended && !same;
        failed += !ended;
        std::printf("match %d: %s, %u levels, %.2f s, longest stall %.1f ms\n", i + 1,
                    !ended ? "did not end" : same ? "same on both" : "DESYNC", match.host.levels, seconds,
                    double(std::max(match.host.longest_stall_ns, match.guest.longest_stall_ns)) / 1e6);
        if (!ended) {
            std::printf("%s%s", match.host_errors.c_str(), match.guest_errors.c_str());
        }
    }
    std::printf("%d matches: %d desyncs, %d did not end\n", matches, desyncs, failed);
    return desyncs == 0 && failed == 0 ? 0 : 1;
}
