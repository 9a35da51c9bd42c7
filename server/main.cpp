// pairfall-server: pairs two players by an invite code and relays their match, for players who
// cannot reach each other directly (behind a home router, or in a browser).
#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "server/enet_listener.h"
#include "server/event_loop.h"
#include "server/rated/rated_matches.h"
#include "server/rated/rated_play.h"
#include "server/relay_server.h"
#include "server/server_options.h"
#include "server/shared_codes.h"
#include "server/websocket_listener.h"

namespace {

constexpr std::string_view PROGRAM = "pairfall-server";

// The relay's own look (time-outs, pings, expiries), and how often a slice of the watchers is
// served (each watcher every RelayServer::WATCH_SLICES of them).
constexpr uint64_t RELAY_TICK_MS = 100;
constexpr uint64_t WATCH_SLICE_MS = 10;

volatile std::sig_atomic_t stopping = 0;
EventLoop* running = nullptr;

void stop(int)
{
    stopping = 1;
    if (running != nullptr) {
        running->wake();
    }
}

// The Redis of --redis with its name resolved, once: the server's loop never waits on a lookup.
std::optional<RelayAddress> resolve_redis(const std::string& text, std::string& error)
{
    std::optional<RelayAddress> redis = parse_relay_address(text, 6379);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (!redis || getaddrinfo(redis->host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        error = "the Redis of --redis, " + text + ", has no IPv4 address";
        return std::nullopt;
    }
    char numeric[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, numeric, sizeof numeric);
    freeaddrinfo(found);
    redis->host = numeric;
    return redis;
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
    limits.min_watch_delay_ms = chosen.least_watch_delay_s * 1000;
    EventLoop loop;
    if (!loop.ready()) {
        print_argument_error(PROGRAM, "the system gives no event loop (epoll)");
        return 1;
    }
    std::string error;
    std::unique_ptr<SharedCodes> shared;
    if (!chosen.redis.empty()) {
        const std::optional<RelayAddress> redis = resolve_redis(chosen.redis, error);
        if (!redis) {
            print_argument_error(PROGRAM, error);
            return 1;
        }
        // Without an answer now it is tried again from the loop, and said once meanwhile.
        shared = std::make_unique<SharedCodes>(*redis, *parse_relay_address(public_address_of(chosen)));
        shared->start(1000);
    }
    // Rated play only where the operator gave the list a place; without it the server writes no file.
    std::unique_ptr<RatedPlay> rated;
    if (!chosen.database.empty()) {
        std::error_code failed;
        rated = open_rated_play(chosen.database, chosen.game_data, std::filesystem::read_symlink("/proc/self/exe", failed),
                                PAIRFALL_DATA_FROM_PROGRAM, error);
        if (rated == nullptr) {
            print_argument_error(PROGRAM, error);
            return 1;
        }
    }
    RelayServer relay(limits);
    relay.share_codes(shared.get());
    std::unique_ptr<RatedMatches> rated_matches;
    if (rated != nullptr) {
        rated_matches = std::make_unique<RatedMatches>(*rated->worker);
        relay.take_rated_reports(rated_matches.get());
        // An answer goes out as soon as the worker has it, not at the relay's next tick.
        loop.watch(rated->worker->wake_fd(),
                   [&relay, &rated_matches] { rated_matches->look(relay, EventLoop::now_ms()); });
    }
    const std::unique_ptr<EnetListener> enet =
        EnetListener::open(chosen.bind_address, chosen.port, chosen.max_clients, relay, error, chosen.share_port);
    if (enet == nullptr) {
        print_argument_error(PROGRAM, error);
        return 1;
    }
    const std::unique_ptr<WebSocketListener> websocket = WebSocketListener::open(chosen, relay, loop, error);
    if (websocket == nullptr) {
        print_argument_error(PROGRAM, error);
        return 1;
    }
    enet->serve_in(loop);
    loop.every(WATCH_SLICE_MS, [&relay] {
        relay.serve_watchers(EventLoop::now_ms());
        relay.serve_directory(EventLoop::now_ms());
    });
    loop.every(RELAY_TICK_MS, [&relay] { relay.tick(EventLoop::now_ms()); });
    running = &loop;
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("%.*s: listening on port %u: UDP for the game, TCP for the page's WebSocket%s\n", int(PROGRAM.size()),
                PROGRAM.data(), unsigned(chosen.port), chosen.certificate.empty() ? "" : " over TLS");
    std::fflush(stdout);
    loop.run(stopping);
    return 0;
}
