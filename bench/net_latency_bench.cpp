// How much later a key reaches the other machine in a network match than it reaches the machine it
// was pressed on, on loopback, with both clocks held to real time as in the window. The guest taps
// a key every few ticks; the moment (real time) each press enters the guest's input stream is set
// against the moment the host's machine receives it. In play on one machine a key is received at
// the poll that takes it, so the difference is all the network match adds. Two processes, one a
// side, over ENet on 127.0.0.1: directly, and through pairfall-server on 127.0.0.1.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "free_port.h"
#include "game/match/match_state.h"
#include "game/net/lockstep.h"
#include "game/net/lockstep_backend.h"
#include "game/net/net_session.h"
#include "game/rules/game_state.h"
#include "game/options/invite_code.h"
#include "net_peer.h"
#include "server_process.h"
#include "platform/input/clock.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int TAPS = 150;
constexpr uint32_t FIRST_TAP_TICK = 20;
constexpr uint32_t TAP_EVERY_TICKS = 5;
constexpr uint16_t GUEST_KEY = 0x50;   // Left
constexpr uint16_t BIOS_ESC = 0x011B;

uint64_t real_ns()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// One side at the menu, its clock held to real time; the guest taps, the host notes what arrives,
// and leaves through EXIT once the last tap is in.
void side(int which, uint16_t port, const std::filesystem::path& directory, bool relay, uint64_t code)
{
    std::filesystem::current_path(directory);
    HeadlessBackend backend;
    boot_machine(backend);
    auto gs = std::make_unique<GameState>();
    MatchState ms;
    std::vector<uint64_t> times;
    bool started = false, leaving = false;
    uint64_t real_start = 0;
    uint32_t next_tap = FIRST_TAP_TICK;
    backend.observe([&](HeadlessBackend& b) {
        if (dynamic_cast<LockstepBackend*>(machine().backend) == nullptr) {
            return;
        }
        InputStream& stream = machine().input;
        if (!started) {
            started = true;
            real_start = real_ns();
            if (which == HOST_SIDE) {
                stream.on_delivered = [&times](const InputEvent& event) {
                    if (event.kind == InputKind::REMOTE_KEY) {
                        times.push_back(real_ns());
                    }
                };
            }
        }
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::nanoseconds(real_start + stream.now_ns())));
        const uint32_t tick = ticks_from_ns(stream.now_ns());
        if (which == GUEST_SIDE && times.size() < TAPS && tick >= next_tap) {
            // Pressed now: the source pushes it at this point.
            b.key_down(tick, GUEST_KEY);
            b.key_up(tick, GUEST_KEY);
            times.push_back(real_ns());
            next_tap = tick + TAP_EVERY_TICKS;
        }
        if (which == HOST_SIDE && times.size() == TAPS && !leaving) {
            leaving = true;
            b.bios_key(tick + 2, BIOS_ESC);
        }
    });
    NetworkPlay play;
    play.role = which == HOST_SIDE ? NetRole::HOST : NetRole::JOIN;
    play.host_name = "127.0.0.1";
    play.bind_address = "127.0.0.1";
    play.port = port;
    if (relay) {
        play.role = which == HOST_SIDE ? NetRole::ONLINE : NetRole::JOIN;
        play.server_name = "127.0.0.1";
        play.server_port = port;
        play.by_code = true;
        play.code = code;
    }
    play_network_game(backend, play, *gs, ms);
    std::ofstream out(directory / "times.txt");
    for (const uint64_t t : times) {
        out << t << '\n';
    }
}

std::vector<uint64_t> read_times(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::vector<uint64_t> times;
    for (uint64_t t = 0; in >> t;) {
        times.push_back(t);
    }
    return times;
}

pid_t start(int which, uint16_t port, const std::filesystem::path& directory, bool relay, uint64_t code = 0)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int errors = open((directory / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errors, 2);
        const int output = open((directory / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output, 1);
        side(which, port, directory, relay, code);
        _exit(0);
    }
    return pid;
}

// The code the host wrote on its standard output.
uint64_t code_of(const std::filesystem::path& file)
{
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(file);
        std::string word, code;
        if (in >> word >> code && word == "code:") {
            return parse_invite_code(code).value_or(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// The keys' lateness, sorted, in ms; empty when not all arrived.
std::vector<double> measure(bool relay)
{
    TempDir directory;
    std::unique_ptr<ServerProcess> server;
    uint16_t port = free_udp_port();
    if (relay) {
        server = std::make_unique<ServerProcess>();
        port = server->port();
    }
    for (const char* name : {"host", "guest"}) {
        make_play_directory(directory.path() / name, PAIRFALL_DATA_DIR);
    }
    const pid_t host = start(HOST_SIDE, port, directory.path() / "host", relay);
    uint64_t code = 0;
    if (relay) {
        code = code_of(directory.path() / "host" / "stdout.txt");
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const pid_t guest = start(GUEST_SIDE, port, directory.path() / "guest", relay, code);
    waitpid(guest, nullptr, 0);
    waitpid(host, nullptr, 0);
    const std::vector<uint64_t> pressed = read_times(directory.path() / "guest" / "times.txt");
    const std::vector<uint64_t> arrived = read_times(directory.path() / "host" / "times.txt");
    if (pressed.size() != TAPS || arrived.size() != TAPS) {
        std::printf("net key latency: %zu keys pressed, %zu arrived\n", pressed.size(), arrived.size());
        return {};
    }
    std::vector<double> ms;
    for (int i = 0; i < TAPS; ++i) {
        ms.push_back(double(int64_t(arrived[i] - pressed[i])) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

}  // namespace

int main()
{
    const double tick_ms = double(TICK_NS) / 1e6;
    for (const bool relay : {false, true}) {
        const std::vector<double> ms = measure(relay);
        if (ms.empty()) {
            return 1;
        }
        std::printf("net key latency on loopback%s, beyond play on one machine: median %.1f ms, 95%% %.1f ms, worst "
                    "%.1f ms (%.2f ticks at worst; a tick is %.1f ms)\n",
                    relay ? " through pairfall-server" : "", ms[TAPS / 2], ms[TAPS * 95 / 100], ms.back(),
                    ms.back() / tick_ms, tick_ms);
        std::fflush(stdout);
    }
    return 0;
}
