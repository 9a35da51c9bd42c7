// Two pairfall-server processes sharing their codes through a redis-server of the test's own, all
// on 127.0.0.1, with players of the relay's protocol over ENet (the window's way) and WebSocket
// (the page's).
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "game/net/relay_messages.h"
#include "game/options/invite_code.h"
#include "redis_server.h"
#include "next_relay_message.h"
#include "relay_clients.h"
#include "server/shared_codes.h"
#include "server_process.h"

namespace {

template <typename T>
std::optional<T> next_as(RelayClient& client, int timeout_ms = 3000)
{
    std::vector<uint8_t> packet;
    const std::optional<RelayMessage> message = next_message(client, packet, timeout_ms);
    EXPECT_TRUE(message && std::holds_alternative<T>(*message)) << "message " << (message ? int(message->index()) : -1);
    if (message && std::holds_alternative<T>(*message)) {
        return std::get<T>(*message);
    }
    return std::nullopt;
}

std::unique_ptr<RelayClient> window(uint16_t port) { return std::make_unique<EnetRelayClient>(port); }
std::unique_ptr<RelayClient> page(uint16_t port) { return std::make_unique<WebSocketRelayClient>(port); }

uint64_t open_match(RelayClient& host)
{
    host.send(encode_relay(RelayOpen{}));
    const auto opened = next_as<RelayOpened>(host);
    return opened ? opened->code : 0;
}

RelayJoin join_of(uint64_t code)
{
    RelayJoin join;
    join.code = code;
    return join;
}

// The packet of the match that came next, unwrapped.
std::vector<uint8_t> next_data(RelayClient& client)
{
    std::vector<uint8_t> packet;
    const std::optional<RelayMessage> message = next_message(client, packet, 5000);
    if (!message || !std::holds_alternative<RelayData>(*message)) {
        return {};
    }
    const auto& data = std::get<RelayData>(*message);
    return {data.packet.begin(), data.packet.end()};
}

// Whether a match carries a packet each way.
bool still_plays(RelayClient& host, RelayClient& guest)
{
    static uint8_t round = 0;
    ++round;
    const std::vector<uint8_t> out = {4, round, 1}, back = {5, round, 2};
    host.send(encode_relay_data(out));
    guest.send(encode_relay_data(back));
    return next_data(guest) == out && next_data(host) == back;
}

struct Servers {
    RedisServer redis;
    std::unique_ptr<ServerProcess> first, second;

    bool start()
    {
        if (!redis.missing().empty()) {
            return false;
        }
        first = std::make_unique<ServerProcess>(std::vector<std::string>{"--redis", redis.address()});
        second = std::make_unique<ServerProcess>(std::vector<std::string>{"--redis", redis.address()});
        return first->listening() && second->listening();
    }
};

// The whole way of a guest the second server sends on: MOVED with the first's address, closed,
// then joined there.
std::unique_ptr<RelayClient> join_through(uint16_t port, uint64_t code, bool by_page, uint16_t expected_port)
{
    std::unique_ptr<RelayClient> asked = by_page ? page(port) : window(port);
    asked->send(encode_relay(join_of(code)));
    const auto moved = next_as<RelayMoved>(*asked);
    EXPECT_TRUE(moved.has_value());
    if (!moved) {
        return nullptr;
    }
    EXPECT_EQ(moved->to, (RelayAddress{"127.0.0.1", expected_port}));
    EXPECT_TRUE(asked->closed_by_server(3000));
    std::unique_ptr<RelayClient> there = by_page ? page(moved->to.port) : window(moved->to.port);
    there->send(encode_relay(join_of(code)));
    return there;
}

#define SKIP_WITHOUT_REDIS(servers)                                   \
    if (!(servers).redis.missing().empty()) {                         \
        GTEST_SKIP() << (servers).redis.missing();                    \
    }                                                                 \
    ASSERT_TRUE((servers).start()) << (servers).first->errors() << (servers).second->errors()

// A match opened through one process is joined through the other by the window and by the page,
// each sent on once, and watched through either; the code's key names the first process.
TEST(SharedCodes, AMatchOpenedThroughOneServerIsJoinedAndWatchedThroughTheOther)
{
    Servers servers;
    SKIP_WITHOUT_REDIS(servers);
    const uint16_t first = servers.first->port(), second = servers.second->port();
    for (const bool by_page : {false, true}) {
        std::unique_ptr<RelayClient> host = window(first);
        const uint64_t code = open_match(*host);
        ASSERT_NE(code, 0u);
        EXPECT_EQ(servers.redis.get(shared_code_key(code)), "127.0.0.1:" + std::to_string(first));
        std::unique_ptr<RelayClient> guest = join_through(second, code, by_page, first);
        ASSERT_NE(guest, nullptr);
        EXPECT_TRUE(next_as<RelayPaired>(*guest).has_value());
        EXPECT_TRUE(next_as<RelayPaired>(*host).has_value());
        EXPECT_TRUE(still_plays(*host, *guest));
        // A watcher asks the second server: sent on as well, and watching there.
        std::unique_ptr<RelayClient> watcher = by_page ? page(second) : window(second);
        RelayWatch watch;
        watch.code = code;
        watcher->send(encode_relay(watch));
        const auto moved = next_as<RelayMoved>(*watcher);
        ASSERT_TRUE(moved.has_value());
        watcher = by_page ? page(moved->to.port) : window(moved->to.port);
        watcher->send(encode_relay(watch));
        EXPECT_TRUE(next_as<RelayWatching>(*watcher).has_value());
        // The code was used: another join, through either, is told there is none.
        for (const uint16_t port : {first, second}) {
            std::unique_ptr<RelayClient> late = window(port);
            late->send(encode_relay(join_of(code)));
            if (port == second) {
                ASSERT_TRUE(next_as<RelayMoved>(*late).has_value());
                late = window(first);
                late->send(encode_relay(join_of(code)));
            }
            const auto refused = next_as<RelayRefused>(*late);
            ASSERT_TRUE(refused.has_value());
            EXPECT_EQ(refused->reason, RelayRefusal::NO_SUCH_CODE);
        }
    }
    // A code no server has is no code, through either.
    std::unique_ptr<RelayClient> guesser = page(second);
    guesser->send(encode_relay(join_of(0x12345)));
    const auto refused = next_as<RelayRefused>(*guesser);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->reason, RelayRefusal::NO_SUCH_CODE);
    EXPECT_EQ(servers.first->errors(), "");
    EXPECT_EQ(servers.second->errors(), "");
}

// A process killed ends its own matches alone: its players' links are gone, the other process's
// match plays on, and its codes are let go in Redis (here deleted as its match ends, in general
// expired within 30 s).
TEST(SharedCodes, AServerKilledEndsOnlyItsOwnMatches)
{
    Servers servers;
    SKIP_WITHOUT_REDIS(servers);
    std::unique_ptr<RelayClient> kept_host = window(servers.first->port());
    const uint64_t kept = open_match(*kept_host);
    std::unique_ptr<RelayClient> kept_guest = join_through(servers.second->port(), kept, false, servers.first->port());
    ASSERT_NE(kept_guest, nullptr);
    ASSERT_TRUE(next_as<RelayPaired>(*kept_guest).has_value());
    ASSERT_TRUE(next_as<RelayPaired>(*kept_host).has_value());

    std::unique_ptr<RelayClient> lost_host = page(servers.second->port());
    const uint64_t lost = open_match(*lost_host);
    std::unique_ptr<RelayClient> lost_guest = join_through(servers.first->port(), lost, true, servers.second->port());
    ASSERT_NE(lost_guest, nullptr);
    ASSERT_TRUE(next_as<RelayPaired>(*lost_guest).has_value());
    ASSERT_TRUE(next_as<RelayPaired>(*lost_host).has_value());
    ASSERT_TRUE(still_plays(*lost_host, *lost_guest));

    servers.second->kill_now();
    EXPECT_TRUE(lost_host->closed_by_server(3000));
    EXPECT_TRUE(lost_guest->closed_by_server(3000));
    EXPECT_TRUE(still_plays(*kept_host, *kept_guest));
    EXPECT_TRUE(servers.redis.get(shared_code_key(kept)).has_value());
    EXPECT_TRUE(servers.first->running());
}

// Redis killed and started again empty: the matches in progress never notice, the servers say so
// once each way, and a code opened before the restart is put back and joined through the other
// server after it.
TEST(SharedCodes, ARedisRestartLosesNoMatchAndAnOpenCodeIsJoinedAfterIt)
{
    Servers servers;
    SKIP_WITHOUT_REDIS(servers);
    std::unique_ptr<RelayClient> playing_host = window(servers.first->port());
    const uint64_t playing = open_match(*playing_host);
    std::unique_ptr<RelayClient> playing_guest = join_through(servers.second->port(), playing, false, servers.first->port());
    ASSERT_NE(playing_guest, nullptr);
    ASSERT_TRUE(next_as<RelayPaired>(*playing_guest).has_value());
    ASSERT_TRUE(next_as<RelayPaired>(*playing_host).has_value());
    std::unique_ptr<RelayClient> waiting_host = window(servers.first->port());
    const uint64_t waiting = open_match(*waiting_host);
    ASSERT_NE(waiting, 0u);

    ASSERT_TRUE(servers.redis.restart());
    EXPECT_FALSE(servers.redis.get(shared_code_key(waiting)).has_value()) << "a Redis that restarts keeps nothing";
    EXPECT_TRUE(still_plays(*playing_host, *playing_guest));
    // The server finds it back within a second or two and sets its codes again at once.
    std::optional<std::string> holder;
    for (int i = 0; i < 100 && !holder; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        holder = servers.redis.get(shared_code_key(waiting));
    }
    EXPECT_EQ(holder, "127.0.0.1:" + std::to_string(servers.first->port()));
    std::unique_ptr<RelayClient> guest = join_through(servers.second->port(), waiting, true, servers.first->port());
    ASSERT_NE(guest, nullptr);
    EXPECT_TRUE(next_as<RelayPaired>(*guest).has_value());
    EXPECT_TRUE(next_as<RelayPaired>(*waiting_host).has_value());
    EXPECT_TRUE(still_plays(*playing_host, *playing_guest));
    const std::string said = servers.first->errors();
    EXPECT_NE(said.find("Redis at 127.0.0.1:" + std::to_string(servers.redis.port()) + ": "), std::string::npos) << said;
    EXPECT_NE(said.find("answers again"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

// Redis not there at all: the server still hands out codes of its own and says why once.
TEST(SharedCodes, WithoutRedisCodesAreStillHandedOutHereAndItIsSaidOnce)
{
    // A port where nothing listens.
    const std::string nowhere = "127.0.0.1:" + std::to_string(free_udp_and_tcp_port());
    ServerProcess server({"--redis", nowhere});
    ASSERT_TRUE(server.listening()) << server.errors();
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<RelayClient> host = window(server.port());
        const uint64_t code = open_match(*host);
        EXPECT_NE(code, 0u);
        std::unique_ptr<RelayClient> guest = window(server.port());
        guest->send(encode_relay(join_of(code)));
        EXPECT_TRUE(next_as<RelayPaired>(*guest).has_value());
        std::unique_ptr<RelayClient> stranger = window(server.port());
        stranger->send(encode_relay(join_of(code ^ 1)));
        const auto refused = next_as<RelayRefused>(*stranger);
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->reason, RelayRefusal::NO_SUCH_CODE);
    }
    const std::string said = server.errors();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("new codes are handed out here alone"), std::string::npos) << said;
}

}  // namespace
