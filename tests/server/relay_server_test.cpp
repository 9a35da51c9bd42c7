#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "game/net/relay_messages.h"
#include "server/relay_server.h"

namespace {

// A player's link as the relay sees it, keeping what the relay sends.
struct FakeLink : RelayLink {
    std::deque<std::pair<std::vector<uint8_t>, bool>> sent;
    bool closed = false;
    size_t queued = 0;
    std::optional<uint32_t> round_trip = 20;

    void send(std::span<const uint8_t> packet, bool reliable) override
    {
        ASSERT_FALSE(closed) << "nothing is sent on a closed link";
        sent.emplace_back(std::vector<uint8_t>(packet.begin(), packet.end()), reliable);
    }
    void close() override { closed = true; }
    size_t queued_bytes() const override { return queued; }
    std::optional<uint32_t> round_trip_ms() const override { return round_trip; }
    uint32_t round_trip_spread_ms() const override { return 3; }

    // The oldest message not yet looked at.
    RelayMessage next()
    {
        EXPECT_FALSE(sent.empty());
        if (sent.empty()) {
            return RelayPing{};
        }
        last_ = sent.front().first;
        sent.pop_front();
        const std::optional<RelayMessage> message = decode_relay(last_);
        EXPECT_TRUE(message.has_value());
        return message.value_or(RelayPing{});
    }
    template <typename T>
    T next_as()
    {
        const RelayMessage message = next();
        EXPECT_TRUE(std::holds_alternative<T>(message)) << "message " << message.index();
        return std::holds_alternative<T>(message) ? std::get<T>(message) : T{};
    }

private:
    std::vector<uint8_t> last_;
};

// The relay with its players, on a clock of the test's.
struct Relay {
    explicit Relay(RelayLimits limits = {}) : server(limits) {}

    struct Player {
        FakeLink* link;
        RelayServer::ClientId id;
    };
    Player connect(const std::string& address = "192.0.2.1")
    {
        links.push_back(std::make_unique<FakeLink>());
        const auto id = server.connected(*links.back(), address, now_ms);
        EXPECT_TRUE(id.has_value());
        return {links.back().get(), id.value_or(0)};
    }
    void say(const Player& p, const RelayMessage& message, bool reliable = true)
    {
        const std::vector<uint8_t> packet = encode_relay(message);
        server.received(p.id, packet, reliable, now_ms);
    }
    void say_bytes(const Player& p, const std::vector<uint8_t>& packet) { server.received(p.id, packet, true, now_ms); }
    // An opened match: its opener, and its code.
    std::pair<Player, uint64_t> open(const std::string& address = "192.0.2.1")
    {
        const Player host = connect(address);
        say(host, RelayOpen{});
        return {host, host.link->next_as<RelayOpened>().code};
    }
    Player join(uint64_t code, const std::string& address = "198.51.100.7")
    {
        const Player guest = connect(address);
        RelayJoin join;
        join.code = code;
        say(guest, join);
        return guest;
    }
    // A match with both players in it, past the pairing.
    std::pair<Player, Player> match(const std::string& guest_address = "198.51.100.7")
    {
        const auto [host, code] = open();
        const Player guest = join(code, guest_address);
        host.link->next_as<RelayPaired>();
        guest.link->next_as<RelayPaired>();
        return {host, guest};
    }
    void pass(uint64_t ms)
    {
        // The relay looks every 100 ms, as the server's loop does.
        for (uint64_t step = 0; step < ms; step += 100) {
            now_ms += std::min<uint64_t>(100, ms - step);
            server.tick(now_ms);
        }
    }

    RelayServer server;
    std::vector<std::unique_ptr<FakeLink>> links;
    uint64_t now_ms = 1'000'000;
};

std::vector<uint8_t> data_packet(std::vector<uint8_t> body) { return encode_relay_data(body); }

TEST(RelayServer, PairsTheOpenerWithTheCodesBringerAndCarriesEachPacketAsItCameWithItsReliability)
{
    Relay relay;
    auto [host, guest] = relay.match();
    relay.say_bytes(host, data_packet({4, 1, 2, 3}));
    ASSERT_EQ(guest.link->sent.size(), 1u);
    EXPECT_EQ(guest.link->sent.front(), std::pair(data_packet({4, 1, 2, 3}), true));
    relay.server.received(guest.id, data_packet({5, 9}), false, relay.now_ms);
    ASSERT_EQ(host.link->sent.size(), 1u);
    EXPECT_EQ(host.link->sent.front(), std::pair(data_packet({5, 9}), false)) << "an unreliable packet stays unreliable";
    EXPECT_EQ(relay.server.paired_matches(), 1u);
    EXPECT_EQ(relay.server.waiting_matches(), 0u);
}

TEST(RelayServer, ACodeIsUsedOnceAndGoesWithItsMatch)
{
    Relay relay;
    const auto [host, code] = relay.open();
    const auto guest = relay.join(code);
    host.link->next_as<RelayPaired>();
    // A second player with the same code finds nothing.
    const auto late = relay.join(code, "203.0.113.5");
    EXPECT_EQ(late.link->next_as<RelayRefused>().reason, RelayRefusal::NO_SUCH_CODE);
    EXPECT_TRUE(late.link->closed);
    // The match ends when a side leaves: the other is told and closed.
    relay.server.disconnected(guest.id, false);
    EXPECT_EQ(host.link->next_as<RelayPeerGone>().how, PeerGone::LEFT);
    EXPECT_TRUE(host.link->closed);
    EXPECT_EQ(relay.server.clients(), 0u);
}

TEST(RelayServer, AnUnjoinedCodeExpiresAfterTenMinutes)
{
    Relay relay;
    const auto [host, code] = relay.open();
    // The opener waits, pinged now and then, and answering.
    for (int second = 0; second < 10 * 60 - 1; ++second) {
        relay.pass(1000);
        while (!host.link->sent.empty()) {
            relay.say(host, RelayPong{host.link->next_as<RelayPing>().stamp});
        }
    }
    EXPECT_FALSE(host.link->closed);
    relay.pass(1000);
    while (host.link->sent.size() > 1) {
        host.link->next_as<RelayPing>();
    }
    EXPECT_EQ(host.link->next_as<RelayRefused>().reason, RelayRefusal::EXPIRED);
    EXPECT_TRUE(host.link->closed);
    const auto guest = relay.join(code);
    EXPECT_EQ(guest.link->next_as<RelayRefused>().reason, RelayRefusal::NO_SUCH_CODE);
}

TEST(RelayServer, WrongCodesFromOneAddressAreLimitedSoThatCodesCannotBeTriedInTurn)
{
    Relay relay;
    const auto [host, code] = relay.open();
    const std::string guesser = "203.0.113.9";
    for (uint64_t guess = 1; guess <= 5; ++guess) {
        const auto player = relay.join(code ^ guess, guesser);
        EXPECT_EQ(player.link->next_as<RelayRefused>().reason, RelayRefusal::NO_SUCH_CODE);
    }
    // Thousands more from that address: none is even looked at, the right code included.
    for (int i = 0; i < 3000; ++i) {
        const auto player = relay.join(i == 2999 ? code : code ^ (100 + i), guesser);
        ASSERT_EQ(player.link->next_as<RelayRefused>().reason, RelayRefusal::TOO_MANY_TRIES);
        ASSERT_TRUE(player.link->closed);
    }
    // Another address is not held back, and the match was never given away.
    const auto friend_ = relay.join(code, "198.51.100.20");
    EXPECT_TRUE(std::holds_alternative<RelayPaired>(friend_.link->next()));
    // The guesser may try again after a while, one code every six seconds.
    relay.now_ms += 6000;
    EXPECT_EQ(relay.join(1, guesser).link->next_as<RelayRefused>().reason, RelayRefusal::NO_SUCH_CODE);
    EXPECT_EQ(relay.join(2, guesser).link->next_as<RelayRefused>().reason, RelayRefusal::TOO_MANY_TRIES);
}

TEST(RelayServer, SilentAndHalfOpenConnectionsTimeOut)
{
    Relay relay;
    // One that never says what it wants.
    const auto mute = relay.connect("203.0.113.1");
    // A match whose guest goes quiet: pinged, then dropped, and the host told how.
    auto [host, guest] = relay.match();
    for (int i = 0; i < 101; ++i) {
        relay.pass(100);
        relay.say_bytes(host, data_packet({4}));
    }
    EXPECT_TRUE(mute.link->closed);
    ASSERT_FALSE(mute.link->sent.empty());
    const auto said = decode_relay(mute.link->sent.back().first);
    ASSERT_TRUE(said && std::holds_alternative<RelayRefused>(*said));
    EXPECT_EQ(std::get<RelayRefused>(*said).reason, RelayRefusal::BAD_MESSAGE);
    EXPECT_TRUE(guest.link->closed);
    bool pinged = false;
    while (!guest.link->sent.empty()) {
        pinged |= std::holds_alternative<RelayPing>(guest.link->next());
    }
    EXPECT_TRUE(pinged) << "the quiet guest was asked first";
    while (host.link->sent.size() > 1) {
        host.link->next();
    }
    EXPECT_EQ(host.link->next_as<RelayPeerGone>().how, PeerGone::TIMED_OUT);
    EXPECT_TRUE(host.link->closed);
}

// Each bad client is dropped alone: a match beside it plays on.
TEST(RelayServer, AClientThatSendsGarbageTooMuchOrTooFastIsDroppedAloneAndItsMatchEnded)
{
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> packets;   // sent in the match, by its host
        bool greeting = false;                       // sent before the host opened instead
    };
    std::vector<uint8_t> oversized = data_packet(std::vector<uint8_t>(MAX_RELAYED_BYTES + 1, 7));
    const Case cases[] = {
        {"random bytes before a greeting", {{0x77, 0x01, 0xFE}}, true},
        {"a DATA before the pair", {data_packet({4})}, true},
        {"an empty packet", {{}}, true},
        {"a greeting of another magic", {{1, 'X', 'X', 'X', 'X', 1, 0}}, true},
        {"an open in the match", {encode_relay(RelayOpen{})}},
        {"a message only the server sends", {encode_relay(RelayPaired{})}},
        {"an oversized packet", {oversized}},
        {"an empty DATA", {{0x03}}},
        {"a flood", std::vector<std::vector<uint8_t>>(5000, data_packet({4, 0, 0}))},
        {"too many bytes", std::vector<std::vector<uint8_t>>(40, data_packet(std::vector<uint8_t>(100'000, 1)))},
    };
    for (const Case& c : cases) {
        Relay relay;
        auto [bystander_host, bystander_guest] = relay.match("198.51.100.99");
        if (c.greeting) {
            const auto bad = relay.connect("203.0.113.66");
            for (const auto& packet : c.packets) {
                relay.say_bytes(bad, packet);
            }
            EXPECT_TRUE(bad.link->closed) << c.what;
            EXPECT_EQ(bad.link->next_as<RelayRefused>().reason, RelayRefusal::BAD_MESSAGE) << c.what;
        } else {
            auto [host, guest] = relay.match();
            for (const auto& packet : c.packets) {
                relay.say_bytes(host, packet);
            }
            EXPECT_TRUE(host.link->closed) << c.what;
            EXPECT_TRUE(guest.link->closed) << c.what;
            ASSERT_FALSE(guest.link->sent.empty()) << c.what;
            EXPECT_TRUE(std::holds_alternative<RelayPeerGone>(*decode_relay(guest.link->sent.back().first))) << c.what;
        }
        relay.say_bytes(bystander_host, data_packet({4, 4}));
        EXPECT_EQ(bystander_guest.link->sent.size(), 1u) << c.what;
        EXPECT_FALSE(bystander_guest.link->closed) << c.what;
        EXPECT_EQ(relay.server.paired_matches(), 1u) << c.what;
    }
}

TEST(RelayServer, AStartWithTwoLargeFilesFitsTheBudgetAndASteadyMatchNeverRunsOut)
{
    Relay relay;
    auto [host, guest] = relay.match();
    relay.say_bytes(host, data_packet(std::vector<uint8_t>(MAX_RELAYED_BYTES, 1)));
    relay.say_bytes(host, data_packet(std::vector<uint8_t>(MAX_RELAYED_BYTES, 2)));
    // Then an hour of two messages a tick from each side.
    for (int tick = 0; tick < 18 * 3600; ++tick) {
        relay.now_ms += 55;
        relay.say_bytes(host, data_packet({4, 0, 0, 0, 0, 1, 0, 0, 0}));
        relay.say_bytes(host, data_packet({5, 0, 0, 0, 0, 1, 0, 0, 0}));
        relay.say_bytes(guest, data_packet({4, 0, 0, 0, 0, 1, 0, 0, 0}));
        if (tick % 2 == 0) {
            relay.server.tick(relay.now_ms);
        }
        guest.link->sent.clear();
        host.link->sent.clear();
    }
    EXPECT_FALSE(host.link->closed);
    EXPECT_FALSE(guest.link->closed);
}

TEST(RelayServer, ASlowReaderIsDroppedInsteadOfGrowingAQueue)
{
    Relay relay;
    auto [host, guest] = relay.match();
    guest.link->queued = 4 * 1024 * 1024;
    relay.say_bytes(host, data_packet({4, 1}));
    EXPECT_TRUE(guest.link->closed);
    EXPECT_TRUE(host.link->closed);
    EXPECT_EQ(host.link->next_as<RelayPeerGone>().how, PeerGone::LEFT);
}

TEST(RelayServer, AnotherVersionIsToldSoAndAFullServerOrAddressTakesNoMore)
{
    Relay versions;
    const auto old = versions.connect();
    versions.say(old, RelayOpen{RELAY_PROTOCOL_VERSION + 1});
    EXPECT_EQ(old.link->next_as<RelayRefused>().reason, RelayRefusal::OTHER_VERSION);
    // A later version's join may say more after its version; it is still told.
    const auto newer = versions.connect();
    versions.say_bytes(newer, {2, 'P', 'F', 'R', 'L', 2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(newer.link->next_as<RelayRefused>().reason, RelayRefusal::OTHER_VERSION);

    RelayLimits limits;
    limits.max_clients = 4;
    limits.max_clients_per_address = 2;
    Relay relay(limits);
    FakeLink extra;
    relay.connect("192.0.2.1");
    relay.connect("192.0.2.1");
    EXPECT_EQ(relay.server.connected(extra, "192.0.2.1", relay.now_ms), std::nullopt);
    relay.connect("192.0.2.2");
    relay.connect("192.0.2.3");
    EXPECT_EQ(relay.server.connected(extra, "192.0.2.4", relay.now_ms), std::nullopt);
}

TEST(RelayServer, EachSideIsToldTheOthersRoundTrip)
{
    Relay relay;
    auto [host, guest] = relay.match();
    guest.link->round_trip = 80;
    relay.pass(1000);
    const auto told = host.link->next_as<RelayPeerLink>();
    EXPECT_EQ(told.round_trip_ms, 80u);
    EXPECT_EQ(told.spread_ms, 3u);
    // A link without a round trip of its own (a WebSocket) is measured by the relay's pings.
    guest.link->round_trip = std::nullopt;
    guest.link->sent.clear();
    while (guest.link->sent.empty()) {
        relay.pass(100);
    }
    const auto ping = guest.link->next_as<RelayPing>();
    relay.now_ms += 35;
    relay.say(guest, RelayPong{ping.stamp});
    host.link->sent.clear();
    relay.pass(5000);
    bool heard = false;
    while (!host.link->sent.empty()) {
        const RelayMessage message = host.link->next();
        if (const auto* link = std::get_if<RelayPeerLink>(&message)) {
            heard |= link->round_trip_ms == 35;
        }
    }
    EXPECT_TRUE(heard);
}

}  // namespace
