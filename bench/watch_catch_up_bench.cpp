// How long a watcher who comes late takes to catch up with the match: the time from his watch to
// the live edge, set against the length of the match. A whole match of two headless machines
// through a pairfall-server of its own on 127.0.0.1 (as fast as the lockstep lets them) is watched
// from its start by a feed that keeps every message the server sent; that stream is then given,
// all of it at once as to a watcher who joins at the match's end, to a watcher's own session:
// its feed, its machine and its recording. The machine is the headless one, or with "window" the
// window's (run it under an X server: xvfb-run), which catches up at the replay's pace.
//
//   watch_catch_up_bench [window] [RUNS]      RUNS defaults to 5
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/net/enet_transport.h"
#include "game/net/lockstep.h"
#include "game/net/loopback_transport.h"
#include "game/net/relay_messages.h"
#include "game/net/watch/watch_feed.h"
#include "game/net/watch/watch_session.h"
#include "game/options/invite_code.h"
#include "game/replay/recording_file.h"
#include "net_peer.h"
#include "platform/headless/headless_backend.h"
#include "platform/input/clock.h"
#include "platform/program_backend.h"
#include "server_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int MATCH_LIMIT_S = 120;

// What the server sends a watcher, kept as it comes.
class KeptLink : public Transport {
public:
    KeptLink(std::unique_ptr<Transport> link, std::vector<std::vector<uint8_t>>& kept) : link_(std::move(link)), kept_(kept) {}
    void send(std::span<const uint8_t> packet) override { link_->send(packet); }
    std::optional<std::vector<uint8_t>> receive(uint32_t wait_ms) override
    {
        std::optional<std::vector<uint8_t>> packet = link_->receive(wait_ms);
        if (packet) {
            kept_.push_back(*packet);
        }
        return packet;
    }
    LinkState state() const override { return link_->state(); }
    uint32_t round_trip_ms() const override { return 0; }
    uint32_t round_trip_spread_ms() const override { return 0; }
    void close() override { link_->close(); }

private:
    std::unique_ptr<Transport> link_;
    std::vector<std::vector<uint8_t>>& kept_;
};

// A whole match played through the server and watched from its start; the stream the watcher got,
// and the match's length in ticks. Empty when the match did not play to its end.
std::vector<std::vector<uint8_t>> watched_match(uint32_t& ticks, size_t& levels)
{
    std::vector<std::vector<uint8_t>> stream;
    ServerProcess server({"--max-rate", "1000000", "--least-watch-delay", "0"});
    if (!server.listening()) {
        std::fprintf(stderr, "watch_catch_up_bench: the server did not start: %s\n", server.errors().c_str());
        return {};
    }
    TempDir directory;
    PeerRun host;
    host.side = HOST_SIDE;
    host.server_port = server.port();
    host.directory = directory.path() / "host";
    PeerRun guest = host;
    guest.side = GUEST_SIDE;
    guest.directory = directory.path() / "guest";
    make_play_directory(host.directory, PAIRFALL_DATA_DIR);
    make_play_directory(guest.directory, PAIRFALL_DATA_DIR);
    const pid_t host_pid = start_peer(host);
    guest.code = code_written(host.directory / "stdout.txt", 10'000);
    const pid_t guest_pid = guest.code != 0 ? start_peer(guest) : -1;
    WatchFeed feed(
        [port = server.port(), &stream](std::string& error) -> std::unique_ptr<Transport> {
            std::unique_ptr<Transport> link = EnetTransport::join("127.0.0.1", port, 5000, error);
            return link == nullptr ? nullptr : std::make_unique<KeptLink>(std::move(link), stream);
        },
        guest.code, 0);
    std::string error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(MATCH_LIMIT_S);
    if (guest.code != 0 && feed.begin(error)) {
        while (feed.end_line().empty() && std::chrono::steady_clock::now() < deadline) {
            feed.known_until_ns();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    for (const pid_t pid : {host_pid, guest_pid}) {
        if (pid > 0) {
            if (!feed.over()) {
                kill(pid, SIGKILL);
            }
            waitpid(pid, nullptr, 0);
        }
    }
    if (!feed.over()) {
        std::fprintf(stderr, "watch_catch_up_bench: the match was not watched to its end: %s%s\n", error.c_str(),
                     feed.end_line().c_str());
        return {};
    }
    ticks = static_cast<uint32_t>(feed.known_until_ns() / TICK_NS);
    PeerResult result;
    if (!read_result(host.directory / "result.txt", result)) {
        std::fprintf(stderr, "watch_catch_up_bench: the host did not say how the match went\n");
        return {};
    }
    levels = result.level_screens.size();
    return stream;
}

// The time each watch of the stream takes, from the watch to the end of what it holds, its
// recording checked to meet the level ends; nothing when one went wrong.
std::optional<std::vector<double>> watch_times(const std::vector<std::vector<uint8_t>>& stream, size_t levels, int runs,
                                               bool window)
{
    TempDir directory;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const fs::path play_dir = directory.path() / ("watcher-" + std::to_string(run));
        make_play_directory(play_dir, PAIRFALL_DATA_DIR);
        fs::current_path(play_dir);
        std::vector<std::unique_ptr<LoopbackTransport>> far_ends;
        WatchPlay play;
        play.code = 1;
        play.delay_s = 0;
        const WatchConnect connect = [&](std::string& error) -> std::unique_ptr<Transport> {
            if (!far_ends.empty()) {
                error = "the stream was sent once";
                return nullptr;
            }
            auto [near, far] = LoopbackTransport::pair();
            for (const auto& packet : stream) {
                far->send(packet);
            }
            far_ends.push_back(std::move(far));
            return std::move(near);
        };
        const WatchMachine machine_for = [window](WatchFeed& feed, ReplayPace& pace) -> std::unique_ptr<Backend> {
            if (window) {
                std::unique_ptr<Backend> backend = program_backend("pairfall");
                return backend->play_back(&feed, &pace) ? std::move(backend) : nullptr;
            }
            HeadlessBackend::Options options;
            options.end_tick = 6 * 60 * 60 * 18;
            auto backend = std::make_unique<HeadlessBackend>(options);
            backend->feed_from(&feed);
            return backend;
        };
        const auto start = std::chrono::steady_clock::now();
        const int status = watch_network_game(play, machine_for, connect);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) {
            std::fprintf(stderr, "watch_catch_up_bench: the watch ended with status %d\n", status);
            return std::nullopt;
        }
        times.push_back(seconds);
        if (levels == 0) {
            continue;
        }
        // The watcher's machine ran the whole match: its recording meets every level end.
        std::ifstream kept(play_dir / WATCHED_MATCH_FILE, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
        const std::variant<Recording, std::string> recording = read_recording(bytes);
        if (!std::holds_alternative<Recording>(recording) || std::get<Recording>(recording).checks.size() != levels) {
            std::fprintf(stderr, "watch_catch_up_bench: the watcher's recording does not hold the match's %zu level ends\n", levels);
            return std::nullopt;
        }
    }
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace

int main(int argc, char** argv)
{
    int arg = 1;
    const bool window = argc > arg && std::string(argv[arg]) == "window";
    arg += window;
    const int runs = std::clamp(argc > arg ? std::atoi(argv[arg]) : 5, 1, 50);
    uint32_t ticks = 0;
    size_t levels = 0;
    std::vector<std::vector<uint8_t>> stream = watched_match(ticks, levels);
    if (stream.empty()) {
        return 1;
    }
    // The server's end of the watch said last that the match is over; the window would then hold
    // its last picture until Esc. Ended otherwise, the watch ends where the match does.
    stream.back() = encode_relay(RelayWatchEnd{WatchEnd::TOO_LONG});
    size_t bytes = 0;
    for (const auto& packet : stream) {
        bytes += packet.size();
    }
    const double match_s = double(ticks) * double(TICK_NS) / 1e9;
    std::printf("the match: %zu levels, %u ticks (%.0f s), %zu messages, %zu bytes to a watcher\n", levels, ticks, match_s,
                stream.size(), bytes);
    // The start alone (the hellos, the files, the settings), ended at once: what a watch costs
    // before its catch-up, the window's opening included.
    std::vector<std::vector<uint8_t>> start;
    for (const auto& packet : stream) {
        const std::optional<RelayMessage> message = decode_relay(packet);
        const auto* watched = message ? std::get_if<RelayWatched>(&*message) : nullptr;
        if (watched != nullptr && decode(watched->packet).has_value() && std::holds_alternative<Inputs>(*decode(watched->packet))) {
            break;
        }
        start.push_back(packet);
    }
    start.push_back(encode_relay(RelayWatchEnd{WatchEnd::TOO_LONG}));
    const std::optional<std::vector<double>> times = watch_times(stream, levels, runs, window);
    const std::optional<std::vector<double>> start_times = watch_times(start, 0, runs, window);
    if (!times || !start_times) {
        return 1;
    }
    const double median = (*times)[times->size() / 2];
    const double start_median = (*start_times)[start_times->size() / 2];
    std::printf("%s: from the watch to the live edge, %d runs: median %.3f s (fastest %.3f s, slowest %.3f s): "
                "1/%.0f of the match's length; the start alone takes %.3f s of it, the catch-up %.3f s (1/%.0f)\n",
                window ? "window" : "headless machine", runs, median, times->front(), times->back(), match_s / median,
                start_median, median - start_median, match_s / std::max(median - start_median, 1e-6));
    return 0;
}
