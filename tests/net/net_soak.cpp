// Network matches between two headless machines, both sides played by the simulated player.
//
//   net_soak [MATCHES]       that many matches over ENet on 127.0.0.1, one after another, as fast as
//                            the lockstep allows, each dealt other pieces: one line a match, then
//                            the count of desyncs
//   net_soak peer host|guest ADDRESS PORT DIRECTORY [real] [relay] [+CODE]
//                            one side of one match, in DIRECTORY (a play directory), the host
//                            listening on ADDRESS; "real" holds the clock to real time. With
//                            "relay", through the relay server at ADDRESS:PORT instead: the host
//                            opens a match and writes its code on standard output, the guest joins
//                            the +CODE given. Writes DIRECTORY/result.txt (for scripts/net-faults
//                            and scripts/relay-bench, which run the two sides in network
//                            namespaces).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "free_port.h"
#include "game/net/lockstep.h"
#include "game/options/invite_code.h"
#include "net_peer.h"
#include "tests/support/temp_dir.h"

namespace {

int one_side(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: net_soak peer host|guest ADDRESS PORT DIRECTORY [real] [relay] [+CODE]\n");
        return 2;
    }
    PeerRun run;
    run.side = std::string(argv[2]) == "host" ? HOST_SIDE : GUEST_SIDE;
    run.host_address = argv[3];
    run.port = static_cast<uint16_t>(std::atoi(argv[4]));
    run.directory = argv[5];
    for (int i = 6; i < argc; ++i) {
        const std::string word = argv[i];
        run.real_time |= word == "real";
        if (word == "relay") {
            run.server_port = run.port;
        }
        if (word.starts_with('+')) {
            run.code = parse_invite_code(word).value_or(0);
        }
    }
    run.first_tick = static_cast<uint32_t>(std::time(nullptr));
    const PeerResult result = run_peer(run);
    write_result(run.directory / "result.txt", result);
    return result.finished ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "peer") {
        return one_side(argc, argv);
    }
    const int matches = argc > 1 ? std::atoi(argv[1]) : 5;
    int desyncs = 0, failed = 0;
    for (int i = 0; i < matches; ++i) {
        TempDir directory;
        const auto start = std::chrono::steady_clock::now();
        const MatchRun match = run_match(directory.path(), PAIRFALL_DATA_DIR, free_udp_port(), {}, 120,
                                         static_cast<uint32_t>(1000 + 7919 * i));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const bool ended = match.ended && match.host.finished && match.guest.finished;
        const bool same = match.host.level_screens == match.guest.level_screens &&
                          match.host.final_state == match.guest.final_state && match.host.levels == match.guest.levels;
        desyncs += ended && !same;
        failed += !ended;
        std::printf("match %d: %s, %u levels, %u ticks, %.2f s, longest stall %.1f ms\n", i + 1,
                    !ended ? "did not end" : same ? "same on both" : "DESYNC", match.host.levels, match.host.ticks,
                    seconds, double(std::max(match.host.longest_stall_ns, match.guest.longest_stall_ns)) / 1e6);
        if (!ended) {
            std::printf("%s%s", match.host_errors.c_str(), match.guest_errors.c_str());
        }
        std::fflush(stdout);
    }
    std::printf("%d matches: %d desyncs, %d did not end\n", matches, desyncs, failed);
    return desyncs == 0 && failed == 0 ? 0 : 1;
}
