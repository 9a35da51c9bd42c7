// How much later a key reaches the other machine in a network match than it reaches the machine it
// was pressed on, on loopback, with both clocks held to real time as in the window. The guest taps
// a key every few ticks; the moment (real time) each press enters the guest's input stream is set
// against the moment the host's machine receives it. In play on one machine a key is received at
// the poll that takes it, so the difference is all the network match adds. Two processes, one a
// side, over ENet on 127.0.0.1.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "free_port.h"
#include "game/match/match_state.h"
#include "game/net/lockstep.h"
#include "game/net/lockstep_backend.h"
#include "game/net/net_session.h"
#include "game/rules/game_state.h"
#include "net_peer.h"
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
void side(int which, uint16_t port, const std::filesystem::path& directory)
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

pid_t start(int which, uint16_t port, const std::filesystem::path& directory)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        side(which, port, directory);
        _exit(0);
    }
    return pid;
}

}  // namespace

int main()
{
    TempDir directory;
    const uint16_t port = free_udp_port();
    for (const char* name : {"host", "guest"}) {
        make_play_directory(directory.path() / name, PAIRFALL_DATA_DIR);
    }
    const pid_t host = start(HOST_SIDE, port, directory.path() / "host");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const pid_t guest = start(GUEST_SIDE, port, directory.path() / "guest");
    waitpid(guest, nullptr, 0);
    waitpid(host, nullptr, 0);
    const std::vector<uint64_t> pressed = read_times(directory.path() / "guest" / "times.txt");
    const std::vector<uint64_t> arrived = read_times(directory.path() / "host" / "times.txt");
    if (pressed.size() != TAPS || arrived.size() != TAPS) {
        std::printf("net key latency: %zu keys pressed, %zu arrived\n", pressed.size(), arrived.size());
        return 1;
    }
    std::vector<double> ms;
    for (int i = 0; i < TAPS; ++i) {
        ms.push_back(double(int64_t(arrived[i] - pressed[i])) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const double tick_ms = double(TICK_NS) / 1e6;
    std::printf("net key latency on loopback, beyond play on one machine: median %.1f ms, 95%% %.1f ms, worst %.1f ms "
                "(%.2f ticks at worst; a tick is %.1f ms)\n",
                ms[TAPS / 2], ms[TAPS * 95 / 100], ms.back(), ms.back() / tick_ms, tick_ms);
    return 0;
}
