// A host that a spoofed, never acknowledged ENet CONNECT reaches every second for a minute: how
// long a real player then takes to join. Every few seconds a host opens the port (the spoofing
// goes on throughout), a guest joins while the half-open callers hold their slots, and the time
// from the guest's first knock to both sides connected is noted. All on 127.0.0.1.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "free_port.h"
#include "game/net/enet_transport.h"
#include "half_open.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto SPOOF_FOR = std::chrono::seconds(60);
constexpr auto SPOOF_EVERY = std::chrono::seconds(1);
constexpr auto TRIAL_EVERY = std::chrono::seconds(6);
constexpr uint32_t JOIN_MS = 10000;

}  // namespace

int main()
{
    const uint16_t port = free_udp_port();
    const auto start = Clock::now();
    std::atomic<bool> spoofing = true;
    std::thread spoofer([&] {
        for (uint32_t id = 1; spoofing && Clock::now() - start < SPOOF_FOR; ++id) {
            send_half_open_connect(port, id);
            std::this_thread::sleep_for(SPOOF_EVERY);
        }
    });
    std::vector<double> joins_ms;
    int failed = 0;
    std::string error;
    std::unique_ptr<EnetTransport> host = EnetTransport::listen(port, "127.0.0.1", error);
    if (host == nullptr) {
        std::fprintf(stderr, "half-open bench: %s\n", error.c_str());
        spoofing = false;
        spoofer.join();
        return 1;
    }
    for (auto next = start + TRIAL_EVERY; next + TRIAL_EVERY < start + SPOOF_FOR; next += TRIAL_EVERY) {
        // The host waits as it would for a player, taking the spoofed callers meanwhile.
        while (Clock::now() < next) {
            host->accept(EnetTransport::WAIT_MS);
        }
        const auto knocked = Clock::now();
        std::unique_ptr<EnetTransport> guest;
        std::thread joining([&] { guest = EnetTransport::join("127.0.0.1", port, JOIN_MS, error); });
        bool accepted = false;
        while (!accepted && Clock::now() - knocked < std::chrono::milliseconds(JOIN_MS)) {
            accepted = host->accept(EnetTransport::WAIT_MS);
        }
        joining.join();
        if (accepted && guest != nullptr) {
            joins_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - knocked).count());
        } else {
            ++failed;
        }
        // The next host on the same port, as after a match.
        guest.reset();
        host.reset();
        host = EnetTransport::listen(port, "127.0.0.1", error);
        if (host == nullptr) {
            std::fprintf(stderr, "half-open bench: %s\n", error.c_str());
            break;
        }
    }
    spoofing = false;
    spoofer.join();
    std::sort(joins_ms.begin(), joins_ms.end());
    std::printf("a spoofed half-open CONNECT every second for %lld s: %zu players joined, %d did not; join time median "
                "%.0f ms, worst %.0f ms\n",
                static_cast<long long>(SPOOF_FOR.count()), joins_ms.size(), failed,
                joins_ms.empty() ? 0.0 : joins_ms[joins_ms.size() / 2], joins_ms.empty() ? 0.0 : joins_ms.back());
    return failed == 0 && !joins_ms.empty() && joins_ms.back() < 5000 ? 0 : 1;
}
