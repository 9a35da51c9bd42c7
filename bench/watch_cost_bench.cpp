// What watchers cost the players, by the players' own figures: one whole match of two headless
// machines through a pairfall-server of its own on 127.0.0.1, both clocks held to real time as in
// the window and both wells played by the simulated player, watched by WATCHERS watchers from its
// start. Each watcher is the watcher's own feed (every packet read and checked, the server's pings
// answered), without a machine to show it; they follow at once (the server's least delay is none),
// so that the server streams to them all the time. Prints the largest input delay the match chose,
// the longest stall of either side, and how many watchers saw the match to its end.
//
//   watch_cost_bench WATCHERS [FIRST_TICK]     a real-time match takes about nine minutes
//
// Run it with 0 and with 50 at once (two servers, two matches dealt alike) and compare the rows.
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/net/enet_transport.h"
#include "game/net/lockstep.h"
#include "game/net/watch/watch_feed.h"
#include "game/options/invite_code.h"
#include "net_peer.h"
#include "server_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int MATCH_LIMIT_S = 20 * 60;
constexpr size_t MOST_WATCHERS = 200;

std::string text_of(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: watch_cost_bench WATCHERS [FIRST_TICK]\n");
        return 2;
    }
    const size_t watchers = std::min<size_t>(std::strtoul(argv[1], nullptr, 10), MOST_WATCHERS);
    const auto first_tick = static_cast<uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 4321);
    ServerProcess server({"--least-watch-delay", "0", "--max-per-address", std::to_string(watchers + 8)});
    if (!server.listening()) {
        std::fprintf(stderr, "watch_cost_bench: the server did not start: %s\n", server.errors().c_str());
        return 1;
    }
    TempDir directory;
    PeerRun host;
    host.side = HOST_SIDE;
    host.real_time = true;
    host.first_tick = first_tick;
    host.server_port = server.port();
    host.directory = directory.path() / "host";
    PeerRun guest = host;
    guest.side = GUEST_SIDE;
    guest.directory = directory.path() / "guest";
    make_play_directory(host.directory, PAIRFALL_DATA_DIR);
    make_play_directory(guest.directory, PAIRFALL_DATA_DIR);
    const pid_t host_pid = start_peer(host);
    guest.code = code_written(host.directory / "stdout.txt", 10'000);
    if (guest.code == 0) {
        kill(host_pid, SIGKILL);
        waitpid(host_pid, nullptr, 0);
        std::fprintf(stderr, "watch_cost_bench: the host wrote no code\n");
        return 1;
    }
    const pid_t guest_pid = start_peer(guest);

    // The watchers, each with a connection of his own; the start comes once the guest is in.
    std::vector<std::unique_ptr<WatchFeed>> feeds;
    size_t began = 0;
    for (size_t i = 0; i < watchers; ++i) {
        feeds.push_back(std::make_unique<WatchFeed>(
            [port = server.port()](std::string& error) -> std::unique_ptr<Transport> {
                return EnetTransport::join("127.0.0.1", port, 5000, error);
            },
            guest.code, 0));
        std::string error;
        if (feeds.back()->begin(error)) {
            ++began;
        } else {
            std::fprintf(stderr, "watch_cost_bench: watcher %zu: %s\n", i + 1, error.c_str());
        }
    }
    int running = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(MATCH_LIMIT_S);
    while (running > 0 && std::chrono::steady_clock::now() < deadline) {
        for (const std::unique_ptr<WatchFeed>& feed : feeds) {
            if (feed->end_line().empty()) {
                feed->known_until_ns();
            }
        }
        int status = 0;
        while (waitpid(-1, &status, WNOHANG) > 0) {
            --running;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // What the watchers still have to get: the server sends the end once all of it has gone.
    const auto watch_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    size_t over = 0;
    while (std::chrono::steady_clock::now() < watch_deadline) {
        over = 0;
        for (const std::unique_ptr<WatchFeed>& feed : feeds) {
            if (feed->end_line().empty()) {
                feed->known_until_ns();
            }
            over += feed->end_line() == "the match is over";
        }
        if (over == feeds.size()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const pid_t pid : {host_pid, guest_pid}) {
        if (running > 0) {
            kill(pid, SIGKILL);
        }
        waitpid(pid, nullptr, 0);
    }
    PeerResult host_result, guest_result;
    const bool read = read_result(host.directory / "result.txt", host_result) && read_result(guest.directory / "result.txt", guest_result);
    const bool same = read && host_result.level_screens == guest_result.level_screens && host_result.final_state == guest_result.final_state;
    std::printf("%zu watchers (%zu began, %zu saw the end): %s, %u levels, %u ticks, input delay %u ticks (host) %u (guest), "
                "longest stall %.1f ms (host) %.1f ms (guest)\n",
                watchers, began, over, !read ? "did not end" : same ? "the same on both" : "NOT THE SAME", host_result.levels,
                host_result.ticks, host_result.delay_ticks, guest_result.delay_ticks, double(host_result.longest_stall_ns) / 1e6,
                double(guest_result.longest_stall_ns) / 1e6);
    if (!read || !same) {
        std::printf("%s%s", text_of(host.directory / "stderr.txt").c_str(), text_of(guest.directory / "stderr.txt").c_str());
    }
    return read && same && over == feeds.size() ? 0 : 1;
}
