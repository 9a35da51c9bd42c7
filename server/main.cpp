// pairfall-server: pairs two players by an invite code and relays their match, for players who
// cannot reach each other directly (behind a home router, or in a browser).
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>

#include "server/enet_listener.h"
#include "server/relay_server.h"
#include "server/server_options.h"

namespace {

constexpr std::string_view PROGRAM = "pairfall-server";
// The relay's own business (time-outs, pings) needs a look this often, ENet's resends more often.
constexpr uint64_t RELAY_TICK_MS = 100;
constexpr int SERVICE_WAIT_MS = 5;

volatile std::sig_atomic_t stopping = 0;

void stop(int) { stopping = 1; }

uint64_t now_ms()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

int main(int argc, char** argv)
{
    ServerOptions chosen;
    const CommandLineResult parsed =
        parse_command_line<ServerOptions>(PROGRAM, "Pairs two players of pairfall by an invite code and relays their match.",
                                          server_flags(), argc, argv, chosen);
    if (parsed != CommandLineResult::RUN) {
        return exit_status_of(parsed);
    }
    if (const std::string conflict = server_options_conflict(chosen); !conflict.empty()) {
        print_argument_error(PROGRAM, conflict);
        return 2;
    }
    RelayLimits limits;
    limits.max_clients = chosen.max_clients;
    limits.max_clients_per_address = chosen.max_per_address;
    limits.messages_per_second = chosen.max_rate;
    limits.message_burst = std::max<uint64_t>(limits.message_burst, 2 * chosen.max_rate);
    // A match's messages are small but for the files at its start, which the burst holds.
    limits.bytes_per_second = std::max<uint64_t>(limits.bytes_per_second, 512 * chosen.max_rate);
    RelayServer relay(limits);
    std::string error;
    const std::unique_ptr<EnetListener> enet =
        EnetListener::open(chosen.bind_address, chosen.port, chosen.max_clients, relay, error);
    if (enet == nullptr) {
        print_argument_error(PROGRAM, error);
        return 1;
    }
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("%.*s: listening on port %u (UDP for the game)\n", int(PROGRAM.size()), PROGRAM.data(),
                unsigned(chosen.port));
    std::fflush(stdout);
    std::vector<pollfd> waits;
    for (const int socket : enet->sockets()) {
        waits.push_back({socket, POLLIN, 0});
    }
    uint64_t ticked_ms = now_ms();
    while (stopping == 0) {
        poll(waits.data(), waits.size(), SERVICE_WAIT_MS);
        const uint64_t now = now_ms();
        enet->service(now);
        if (now - ticked_ms >= RELAY_TICK_MS) {
            ticked_ms = now;
            relay.tick(now);
            enet->service(now);
        }
    }
    return 0;
}
