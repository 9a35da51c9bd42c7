// What sharing codes through Redis costs a player: the time from asking for a match to having its
// code (OPEN to OPENED), and from bringing a code to being paired (JOIN to PAIRED), on one server
// alone, on a server with --redis, and through the other server of two, sent on by MOVED (the
// second connection and join included). All on 127.0.0.1 over ENet, as the window speaks.
//
//   shared_codes_bench [ROUNDS]     default 200
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/net/relay_messages.h"
#include "redis_server.h"
#include "relay_clients.h"
#include "server_process.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename T>
std::optional<T> next_as(RelayClient& client)
{
    for (;;) {
        std::optional<std::vector<uint8_t>> packet = client.receive(3000);
        if (!packet) {
            return std::nullopt;
        }
        const std::optional<RelayMessage> message = decode_relay(*packet);
        if (message && std::holds_alternative<T>(*message)) {
            return std::get<T>(*message);
        }
        if (!message || (!std::holds_alternative<RelayPing>(*message) && !std::holds_alternative<RelayPeerLink>(*message))) {
            return std::nullopt;
        }
    }
}

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    std::vector<double> open_ms, join_ms;
};

void print(const char* what, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("%-44s none\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    const auto at = [&values](double share) { return values[std::min(values.size() - 1, size_t(share * values.size()))]; };
    std::printf("%-44s p50 %6.2f ms  p90 %6.2f ms  worst %6.2f ms  (%zu)\n", what, at(0.5), at(0.9), values.back(),
                values.size());
}

// One round: a match opened through opener, joined by a guest who asks asked (sent on where it is
// elsewhere); false when something did not come.
bool round(uint16_t opener, uint16_t asked, Figures& figures)
{
    EnetRelayClient host(opener);
    if (!host.connected()) {
        return false;
    }
    auto start = Clock::now();
    host.send(encode_relay(RelayOpen{}));
    const auto opened = next_as<RelayOpened>(host);
    if (!opened) {
        return false;
    }
    figures.open_ms.push_back(ms_since(start));
    auto guest = std::make_unique<EnetRelayClient>(asked);
    RelayJoin join;
    join.code = opened->code;
    start = Clock::now();
    guest->send(encode_relay(join));
    std::vector<uint8_t> packet = guest->receive(3000).value_or(std::vector<uint8_t>{});
    std::optional<RelayMessage> answer = decode_relay(packet);
    if (answer && std::holds_alternative<RelayMoved>(*answer)) {
        guest = std::make_unique<EnetRelayClient>(std::get<RelayMoved>(*answer).to.port);
        guest->send(encode_relay(join));
        packet = guest->receive(3000).value_or(std::vector<uint8_t>{});
        answer = decode_relay(packet);
    }
    if (!answer || !std::holds_alternative<RelayPaired>(*answer)) {
        return false;
    }
    figures.join_ms.push_back(ms_since(start));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    RedisServer redis;
    if (!redis.missing().empty()) {
        std::fprintf(stderr, "shared_codes_bench: %s\n", redis.missing().c_str());
        return 1;
    }
    ServerProcess alone;
    ServerProcess first({"--redis", redis.address()}), second({"--redis", redis.address()});
    if (!alone.listening() || !first.listening() || !second.listening()) {
        std::fprintf(stderr, "shared_codes_bench: a server did not start\n");
        return 1;
    }
    Figures one, shared, sent_on;
    int failed = 0;
    for (int i = 0; i < rounds; ++i) {
        failed += !round(alone.port(), alone.port(), one);
        failed += !round(first.port(), first.port(), shared);
        failed += !round(first.port(), second.port(), sent_on);
    }
    print("one server: open", one.open_ms);
    print("one server: join", one.join_ms);
    print("with --redis: open (SET NX)", shared.open_ms);
    print("with --redis: join on the same server", shared.join_ms);
    print("through the other server: join (GET, MOVED)", sent_on.join_ms);
    std::printf("rounds that failed: %d\n", failed);
    return failed == 0 ? 0 : 1;
}
