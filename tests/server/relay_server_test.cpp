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
    bool never_read = false;   // what is sent stays queued, as on a link whose other end reads nothing

    void send(std::span<const uint8_t> packet, bool reliable) override
    {
        ASSERT_FALSE(closed) << "nothing is sent on a closed link";
        queued += never_read ? packet.size() : 0;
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
    std::pair<Player, uint64_t> open(const std::string& address = "192.0.2.1", bool rated = false)
    {
        const Player host = connect(address);
        RelayOpen open;
        open.rated = rated;
        say(host, open);
        return {host, host.link->next_as<RelayOpened>().code};
    }
    Player join(uint64_t code, const std::string& address = "198.51.100.7", bool rated = false)
    {
        const Player guest = connect(address);
        RelayJoin join;
        join.code = code;
        join.rated = rated;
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
        // The relay looks every 100 ms, as the server's loop does, and at a slice of its watchers
        // every 10 ms.
        for (uint64_t step = 0; step < ms; step += 100) {
            now_ms += std::min<uint64_t>(100, ms - step);
            server.tick(now_ms);
            for (uint64_t slice = 0; slice < RelayServer::WATCH_SLICES; ++slice) {
                server.serve_watchers(now_ms);
            }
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

// A server that keeps a rating list, as far as pairing goes: what is reported is not looked at.
struct IgnoredReports : RatedReports {
    void reported(uint64_t, uint64_t, uint8_t, const std::string&, const MatchRecord&, std::span<const uint8_t>,
                  uint64_t) override
    {
    }
    void gone(uint64_t) override {}
    void look(RelayServer&, uint64_t) override {}
};

// A match is rated only when both players asked for it: two who asked alike are paired, two who
// did not are both refused at once, each told what the other asked, and the code is gone without
// counting as a wrong guess.
TEST(RelayServer, PairsOnlyPlayersWhoAskedAlikeForARatedMatch)
{
    struct Case {
        bool opener_rated, joiner_rated;
        std::optional<RelayRefusal> opener_told, joiner_told;
    };
    const Case cases[] = {
        {false, false, std::nullopt, std::nullopt},
        {true, true, std::nullopt, std::nullopt},
        {true, false, RelayRefusal::JOINED_UNRATED, RelayRefusal::MATCH_RATED},
        {false, true, RelayRefusal::JOINED_RATED, RelayRefusal::MATCH_UNRATED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.opener_rated) + " " + std::to_string(c.joiner_rated));
        Relay relay;
        IgnoredReports reports;
        relay.server.take_rated_reports(&reports);
        const auto [host, code] = relay.open("192.0.2.1", c.opener_rated);
        const auto guest = relay.join(code, "198.51.100.7", c.joiner_rated);
        if (!c.opener_told) {
            host.link->next_as<RelayPaired>();
            guest.link->next_as<RelayPaired>();
            EXPECT_EQ(relay.server.paired_matches(), 1u);
            continue;
        }
        EXPECT_EQ(host.link->next_as<RelayRefused>().reason, *c.opener_told);
        EXPECT_EQ(guest.link->next_as<RelayRefused>().reason, *c.joiner_told);
        EXPECT_TRUE(host.link->closed);
        EXPECT_TRUE(guest.link->closed);
        EXPECT_EQ(relay.server.clients(), 0u);
        EXPECT_EQ(relay.server.waiting_matches(), 0u);
        EXPECT_EQ(relay.server.kept_matches(), 0u);
        // The code went with its match; the same address may still try its five wrong codes.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(relay.join(code, "198.51.100.7", c.joiner_rated).link->next_as<RelayRefused>().reason,
                      RelayRefusal::NO_SUCH_CODE);
        }
    }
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
    versions.say_bytes(newer, {2, 'P', 'F', 'R', 'L', RELAY_PROTOCOL_VERSION + 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The version before the rated choice: its open is refused, never taken for an unrated one.
    const auto unsaid = versions.connect();
    versions.say_bytes(unsaid, {1, 'P', 'F', 'R', 'L', 1, 0});
    EXPECT_EQ(unsaid.link->next_as<RelayRefused>().reason, RelayRefusal::OTHER_VERSION);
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

// Watching a match: what the watcher's link was sent, the relay's own messages taken out.
struct Seen {
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> packets;   // side and packet
    std::optional<RelayWatching> watching;
    std::optional<RelayWatchEnd> end;
    std::optional<RelayRefused> refused;
    std::optional<RelayWatchers> watchers;
};
Seen seen_by(FakeLink& link)
{
    Seen seen;
    for (const auto& [packet, reliable] : link.sent) {
        const std::optional<RelayMessage> message = decode_relay(packet);
        EXPECT_TRUE(message.has_value());
        if (!message) {
            continue;
        }
        if (const auto* watched = std::get_if<RelayWatched>(&*message)) {
            seen.packets.emplace_back(watched->side, std::vector<uint8_t>(watched->packet.begin(), watched->packet.end()));
        } else if (const auto* watching = std::get_if<RelayWatching>(&*message)) {
            seen.watching = *watching;
        } else if (const auto* end = std::get_if<RelayWatchEnd>(&*message)) {
            seen.end = *end;
        } else if (const auto* refused = std::get_if<RelayRefused>(&*message)) {
            seen.refused = *refused;
        } else if (const auto* watchers = std::get_if<RelayWatchers>(&*message)) {
            seen.watchers = *watchers;
        }
    }
    link.sent.clear();
    return seen;
}

struct Watched : Relay {
    using Relay::Relay;
    // A match and its code, its start passed (the guest's hello, the host's, a file, the settings).
    struct Played {
        Player host, guest;
        uint64_t code;
    };
    Played played()
    {
        const auto [host, code] = open();
        const Player guest = join(code);
        say_bytes(guest, data_packet({1, 'g'}));
        say_bytes(host, data_packet({1, 'h'}));
        say_bytes(host, data_packet({3, 'f', 'f'}));
        say_bytes(host, data_packet({2, 's'}));
        host.link->sent.clear();
        guest.link->sent.clear();
        return {host, guest, code};
    }
    Player watch(uint64_t code, uint16_t delay_s = 3, const std::string& address = "203.0.113.9")
    {
        const Player watcher = connect(address);
        RelayWatch watch;
        watch.code = code;
        watch.delay_s = delay_s;
        say(watcher, watch);
        return watcher;
    }
    // Both players answer the relay, so that a long wait does not drop them as silent.
    void pass_talking(uint64_t ms, std::initializer_list<Player> players)
    {
        for (uint64_t step = 0; step < ms; step += 1000) {
            for (const Player& p : players) {
                say(p, RelayPong{0});
            }
            pass(std::min<uint64_t>(1000, ms - step));
        }
    }
};

using Packets = std::vector<std::pair<uint8_t, std::vector<uint8_t>>>;
const Packets START = {{1, {1, 'g'}}, {0, {1, 'h'}}, {0, {3, 'f', 'f'}}, {0, {2, 's'}}};

// A watcher who comes in the middle is sent the start at once and every input older than his delay
// at once, each with its side, then the rest as each gets that old: never nearer the players.
TEST(RelayWatch, AWatcherGetsTheStartAndWhatIsOlderThanHisDelayAtOnceAndTheRestOnlyThatFarBehind)
{
    Watched relay;
    const auto match = relay.played();
    relay.say_bytes(match.host, data_packet({4, 1}));
    relay.say_bytes(match.guest, data_packet({4, 2}));
    relay.pass(5000);
    relay.say_bytes(match.host, data_packet({4, 3}));
    relay.pass(2000);
    const auto watcher = relay.watch(match.code, 3);
    Seen seen = seen_by(*watcher.link);
    ASSERT_TRUE(seen.watching.has_value());
    EXPECT_EQ(seen.watching->delay_ms, 3000u);
    Packets expected = START;
    expected.push_back({0, {4, 1}});
    expected.push_back({1, {4, 2}});
    EXPECT_EQ(seen.packets, expected);
    // The input that came 2 s ago comes a second from now, not before.
    relay.pass(900);
    EXPECT_TRUE(seen_by(*watcher.link).packets.empty());
    relay.pass(200);
    EXPECT_EQ(seen_by(*watcher.link).packets, Packets({{0, {4, 3}}}));
    // What the players send now reaches the other player at once as always, and the watcher 3 s on.
    relay.say_bytes(match.guest, data_packet({4, 4}));
    EXPECT_EQ(match.host.link->sent.back().first, data_packet({4, 4}));
    relay.pass(2900);
    EXPECT_TRUE(seen_by(*watcher.link).packets.empty());
    relay.pass(200);
    EXPECT_EQ(seen_by(*watcher.link).packets, Packets({{1, {4, 4}}}));
    EXPECT_EQ(relay.server.watchers(), 1u);
}

// The watcher chooses his delay, but never less than the server's least; the players are told how
// many watch, as the number changes.
TEST(RelayWatch, TheDelayIsAtLeastTheServersAndThePlayersAreToldHowManyWatch)
{
    RelayLimits limits;
    limits.min_watch_delay_ms = 4000;
    Watched relay(limits);
    const auto match = relay.played();
    const auto first = relay.watch(match.code, 0);
    EXPECT_EQ(seen_by(*first.link).watching->delay_ms, 4000u);
    const auto second = relay.watch(match.code, 9, "203.0.113.10");
    EXPECT_EQ(seen_by(*second.link).watching->delay_ms, 9000u);
    relay.pass(1000);
    for (const auto& player : {match.host, match.guest}) {
        const Seen seen = seen_by(*player.link);
        ASSERT_TRUE(seen.watchers.has_value());
        EXPECT_EQ(seen.watchers->count, 2u);
    }
    relay.say(second, RelayPong{0});
    relay.server.disconnected(second.id, false);
    relay.pass(1000);
    EXPECT_EQ(seen_by(*match.host.link).watchers->count, 1u);
    EXPECT_TRUE(relay.server.paired_matches() == 1 && !match.host.link->closed && !match.guest.link->closed);
}

// A watcher who sends anything but his pongs, a watch of a code that no match has: one refusal,
// the connection closed, the players undisturbed; wrong codes count as a joiner's do.
TEST(RelayWatch, AWatcherWhoSendsIntoTheMatchOrBringsAWrongCodeIsRefusedAloneAndThePlayersGoOn)
{
    Watched relay;
    const auto match = relay.played();
    const auto watcher = relay.watch(match.code);
    seen_by(*watcher.link);
    relay.say_bytes(watcher, data_packet({4, 9}));
    Seen seen = seen_by(*watcher.link);
    ASSERT_TRUE(seen.refused.has_value());
    EXPECT_EQ(seen.refused->reason, RelayRefusal::WATCHER_SENT);
    EXPECT_TRUE(watcher.link->closed);
    EXPECT_TRUE(match.host.link->sent.empty() && match.guest.link->sent.empty()) << "nothing reached the players";
    relay.say_bytes(match.host, data_packet({4, 1}));
    EXPECT_EQ(match.guest.link->sent.back().first, data_packet({4, 1}));
    EXPECT_EQ(relay.server.watchers(), 0u);

    int wrong = 0;
    int held_back = 0;
    for (uint64_t code = 1; code <= 7; ++code) {
        const auto guesser = relay.watch(code == match.code ? code + 100 : code, 3, "203.0.113.77");
        const Seen answer = seen_by(*guesser.link);
        ASSERT_TRUE(answer.refused.has_value());
        wrong += answer.refused->reason == RelayRefusal::NO_SUCH_CODE;
        held_back += answer.refused->reason == RelayRefusal::TOO_MANY_TRIES;
        EXPECT_TRUE(guesser.link->closed);
    }
    EXPECT_EQ(wrong, 5);
    EXPECT_EQ(held_back, 2);
    EXPECT_EQ(relay.server.paired_matches(), 1u);
}

// The players leave: the watcher is still sent the rest of the match at his delay, then told it is
// over, and the match is let go; a watch of its code is then a wrong code.
TEST(RelayWatch, AnEndedMatchIsWatchedToItsEndAndThenItsCodeIsGone)
{
    Watched relay;
    const auto match = relay.played();
    const auto watcher = relay.watch(match.code, 3);
    seen_by(*watcher.link);
    relay.say_bytes(match.host, data_packet({4, 1}));
    relay.say_bytes(match.host, data_packet({6, 0}));
    relay.server.disconnected(match.host.id, false);
    EXPECT_TRUE(match.guest.link->closed);
    EXPECT_EQ(relay.server.kept_matches(), 1u);
    relay.pass_talking(2000, {watcher});
    Seen seen = seen_by(*watcher.link);
    EXPECT_TRUE(seen.packets.empty());
    EXPECT_FALSE(seen.end.has_value());
    relay.pass_talking(2000, {watcher});
    seen = seen_by(*watcher.link);
    EXPECT_EQ(seen.packets, Packets({{0, {4, 1}}, {0, {6, 0}}}));
    ASSERT_TRUE(seen.end.has_value());
    EXPECT_EQ(seen.end->why, WatchEnd::OVER);
    EXPECT_TRUE(watcher.link->closed);
    EXPECT_EQ(relay.server.kept_matches(), 0u);
    EXPECT_EQ(relay.server.clients(), 0u);
    const auto late = relay.watch(match.code);
    EXPECT_EQ(seen_by(*late.link).refused->reason, RelayRefusal::NO_SUCH_CODE);
    // A match that ends with nobody watching is let go at once.
    const auto other = relay.played();
    relay.server.disconnected(other.guest.id, true);
    EXPECT_EQ(relay.server.kept_matches(), 0u);
}

// A watcher who takes nothing is sent no more than a window, whatever waits for him, and is let
// go after a while; a match longer than the server keeps is followed as far as it is kept.
TEST(RelayWatch, AWatcherWhoNeverReadsHoldsAWindowAtMostAndIsLetGoAndATooLongMatchIsSaidSo)
{
    RelayLimits limits;
    limits.watch_window_bytes = 100;
    limits.max_record_bytes = 1024;
    Watched relay(limits);
    const auto match = relay.played();
    for (int i = 0; i < 20; ++i) {
        relay.say_bytes(match.host, data_packet(std::vector<uint8_t>(30, 4)));
    }
    relay.pass(5000);
    Watched::Player stuck = relay.connect("203.0.113.9");
    stuck.link->never_read = true;
    RelayWatch watch;
    watch.code = match.code;
    watch.delay_s = 2;
    relay.say(stuck, watch);
    EXPECT_LT(stuck.link->queued, 100u + 40u);
    stuck.link->sent.clear();
    relay.pass_talking(9000, {match.host, match.guest, stuck});
    EXPECT_TRUE(stuck.link->sent.empty() || seen_by(*stuck.link).packets.empty());
    EXPECT_FALSE(stuck.link->closed);
    relay.pass_talking(2000, {match.host, match.guest, stuck});
    EXPECT_EQ(seen_by(*stuck.link).end->why, WatchEnd::BEHIND);
    EXPECT_TRUE(stuck.link->closed);

    // The record is full long before the match ends: a watcher who has all of it is told so.
    for (int i = 0; i < 40; ++i) {
        relay.say_bytes(match.host, data_packet(std::vector<uint8_t>(30, 4)));
    }
    relay.pass_talking(3000, {match.host, match.guest});
    const auto reader = relay.watch(match.code, 2);
    relay.pass_talking(1000, {match.host, match.guest});
    for (int i = 0; i < 20 && !reader.link->closed; ++i) {
        reader.link->queued = 0;
        relay.pass_talking(100, {match.host, match.guest, reader});
    }
    ASSERT_TRUE(reader.link->closed);
    EXPECT_EQ(reader.link->next_as<RelayWatching>().delay_ms, 2000u);
    while (reader.link->sent.size() > 1) {
        reader.link->sent.pop_front();
    }
    EXPECT_EQ(reader.link->next_as<RelayWatchEnd>().why, WatchEnd::TOO_LONG);
    EXPECT_FALSE(match.host.link->closed) << "the match itself goes on";
}

}  // namespace
