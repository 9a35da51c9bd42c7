// The relay's share in codes kept with other servers, on a directory of the test's own, and the
// readers of what another server or Redis says: an address, and the MOVED message.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <thread>
#include <memory>

#include "game/net/relay_messages.h"
#include "server/relay_server.h"
#include "server/server_options.h"
#include "redis_server.h"
#include "server/shared_codes.h"

namespace {

TEST(RelayAddress, OnlyAHostOfLettersDigitsDotsAndDashesWithAPortReads)
{
    const struct {
        const char* text;
        std::optional<RelayAddress> read;
    } CASES[] = {
        {"127.0.0.1:7451", RelayAddress{"127.0.0.1", 7451}},
        {"relay-2.example.org:1", RelayAddress{"relay-2.example.org", 1}},
        {"relay:65535", RelayAddress{"relay", 65535}},
        {"relay", std::nullopt},           // a port is needed
        {"relay:0", std::nullopt},
        {"relay:65536", std::nullopt},
        {"relay:+80", std::nullopt},
        {"relay:0451", std::nullopt},
        {"relay:80x", std::nullopt},
        {"relay:", std::nullopt},
        {":7451", std::nullopt},
        {"-relay:7451", std::nullopt},
        {"re lay:7451", std::nullopt},
        {"relay:7451:1", std::nullopt},
        {"[::1]:7451", std::nullopt},
        {"r\xc3\xa9lay:7451", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : CASES) {
        EXPECT_EQ(parse_relay_address(c.text), c.read) << c.text;
    }
    EXPECT_EQ(parse_relay_address("redis", 6379), (RelayAddress{"redis", 6379}));
    const std::string longest = std::string(MAX_RELAY_ADDRESS - 5, 'a') + ":7451";
    EXPECT_TRUE(parse_relay_address(longest).has_value());
    EXPECT_FALSE(parse_relay_address("a" + longest).has_value());
    // What Redis holds: another server's address, or nothing for ours and for whatever else.
    const RelayAddress own{"10.0.0.1", 7451};
    EXPECT_EQ(code_holder("10.0.0.2:7451", own), (RelayAddress{"10.0.0.2", 7451}));
    EXPECT_EQ(code_holder("10.0.0.1:7451", own), std::nullopt);
    EXPECT_EQ(code_holder(std::string_view("10.0.0.2:7451\0", 14), own), std::nullopt);
    EXPECT_EQ(code_holder("", own), std::nullopt);
    EXPECT_EQ(shared_code_key(0), "pairfall:code:0000-0000");
}

TEST(RelayMoved, GoesOverWholeAndAnythingElseIsNoMessage)
{
    const RelayMoved moved{{"relay-2.example.org", 7451}};
    const std::vector<uint8_t> packet = encode_relay(moved);
    ASSERT_EQ(packet.size(), 2 + std::string("relay-2.example.org:7451").size());
    const std::optional<RelayMessage> read = decode_relay(packet);
    ASSERT_TRUE(read && std::holds_alternative<RelayMoved>(*read));
    EXPECT_EQ(std::get<RelayMoved>(*read).to, moved.to);
    std::vector<uint8_t> longer = packet, shorter = packet, bad = packet;
    longer.push_back('1');
    shorter.pop_back();
    bad[5] = ' ';
    for (const auto& broken : {longer, shorter, bad, std::vector<uint8_t>{16}, std::vector<uint8_t>{16, 0}}) {
        EXPECT_FALSE(decode_relay(broken).has_value());
    }
}

struct FakeLink : RelayLink {
    std::deque<std::vector<uint8_t>> sent;
    bool closed = false;
    void send(std::span<const uint8_t> packet, bool) override { sent.emplace_back(packet.begin(), packet.end()); }
    void close() override { closed = true; }
    size_t queued_bytes() const override { return 0; }
    std::optional<uint32_t> round_trip_ms() const override { return 20; }
    uint32_t round_trip_spread_ms() const override { return 3; }
    template <typename T>
    std::optional<T> next_as()
    {
        if (sent.empty()) {
            return std::nullopt;
        }
        const std::vector<uint8_t> packet = sent.front();
        sent.pop_front();
        const std::optional<RelayMessage> message = decode_relay(packet);
        if (!message || !std::holds_alternative<T>(*message)) {
            return std::nullopt;
        }
        return std::get<T>(*message);
    }
};

// A directory that answers when the test says so.
struct FakeDirectory : CodeDirectory {
    std::deque<std::pair<uint64_t, std::function<void(bool)>>> claims;
    std::deque<std::pair<uint64_t, std::function<void(std::optional<RelayAddress>)>>> lookups;
    std::vector<uint64_t> released;
    void claim(uint64_t code, std::function<void(bool)> done) override { claims.emplace_back(code, std::move(done)); }
    void release(uint64_t code) override { released.push_back(code); }
    void look_up(uint64_t code, std::function<void(std::optional<RelayAddress>)> done) override
    {
        lookups.emplace_back(code, std::move(done));
    }
    void service(uint64_t) override {}
    void answer_claim(bool ours)
    {
        auto [code, done] = std::move(claims.front());
        claims.pop_front();
        done(ours);
    }
    void answer_lookup(std::optional<RelayAddress> there)
    {
        auto [code, done] = std::move(lookups.front());
        lookups.pop_front();
        done(there);
    }
};

struct Shared {
    Shared() { server.share_codes(&directory); }
    std::pair<FakeLink*, RelayServer::ClientId> connect(const std::string& address = "192.0.2.1")
    {
        links.push_back(std::make_unique<FakeLink>());
        return {links.back().get(), server.connected(*links.back(), address, now_ms).value_or(0)};
    }
    void say(RelayServer::ClientId id, const RelayMessage& message) { server.received(id, encode_relay(message), true, now_ms); }
    FakeDirectory directory;
    RelayServer server;
    std::vector<std::unique_ptr<FakeLink>> links;
    uint64_t now_ms = 1'000'000;
};

// An opener is told his code only once the directory says it is this server's; a clash draws
// another; an opener who leaves before the answer lets his code go; a match that ends lets go of
// its code.
TEST(RelayShared, ACodeIsClaimedBeforeItIsToldAndLetGoWithItsMatch)
{
    Shared shared;
    auto [host, host_id] = shared.connect();
    shared.say(host_id, RelayOpen{});
    ASSERT_EQ(shared.directory.claims.size(), 1u);
    EXPECT_TRUE(host->sent.empty());
    const uint64_t clashed = shared.directory.claims.front().first;
    shared.directory.answer_claim(false);
    ASSERT_EQ(shared.directory.claims.size(), 1u);
    const uint64_t code = shared.directory.claims.front().first;
    EXPECT_NE(code, clashed);
    shared.directory.answer_claim(true);
    const auto opened = host->next_as<RelayOpened>();
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->code, code);
    // Joined here: no lookup.
    auto [guest, guest_id] = shared.connect("198.51.100.7");
    RelayJoin join;
    join.code = code;
    shared.say(guest_id, join);
    EXPECT_TRUE(guest->next_as<RelayPaired>().has_value());
    EXPECT_TRUE(shared.directory.lookups.empty());
    EXPECT_TRUE(shared.directory.released.empty()) << "kept while the match may be watched";
    shared.server.disconnected(host_id, false);
    EXPECT_EQ(shared.directory.released, std::vector<uint64_t>{code});

    // Gone before the answer: the code, ours by then, is let go at once.
    auto [quitter, quitter_id] = shared.connect();
    shared.say(quitter_id, RelayOpen{});
    const uint64_t abandoned = shared.directory.claims.front().first;
    shared.server.disconnected(quitter_id, false);
    shared.directory.answer_claim(true);
    EXPECT_EQ(shared.directory.released.back(), abandoned);
    EXPECT_TRUE(quitter->sent.empty());

    // A directory that never finds the code free: the opener is told the server is full.
    auto [unlucky, unlucky_id] = shared.connect();
    shared.say(unlucky_id, RelayOpen{});
    for (int i = 0; i < 8; ++i) {
        shared.directory.answer_claim(false);
    }
    EXPECT_TRUE(shared.directory.claims.empty());
    const auto refused = unlucky->next_as<RelayRefused>();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->reason, RelayRefusal::FULL);
}

// A join or a watch of a code not carried here is looked up: found elsewhere, it is sent on and
// closed; found nowhere, it is a wrong code counted here; one who speaks meanwhile is refused.
TEST(RelayShared, AnUnknownCodeIsLookedUpAndSentOnOrCountedAsWrong)
{
    Shared shared;
    const RelayAddress there{"10.0.0.2", 7451};
    auto [guest, guest_id] = shared.connect();
    RelayJoin join;
    join.code = 0x1234;
    shared.say(guest_id, join);
    ASSERT_EQ(shared.directory.lookups.size(), 1u);
    EXPECT_EQ(shared.directory.lookups.front().first, 0x1234u);
    shared.directory.answer_lookup(there);
    const auto moved = guest->next_as<RelayMoved>();
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->to, there);
    EXPECT_TRUE(guest->closed);

    auto [watcher, watcher_id] = shared.connect();
    RelayWatch watch;
    watch.code = 0x5678;
    shared.say(watcher_id, watch);
    shared.directory.answer_lookup(there);
    EXPECT_TRUE(watcher->next_as<RelayMoved>().has_value());

    // Five wrong codes, then the address is told it tried too often, before any lookup.
    for (int i = 0; i < 5; ++i) {
        auto [guesser, guesser_id] = shared.connect("203.0.113.9");
        join.code = 0x100 + i;
        shared.say(guesser_id, join);
        shared.directory.answer_lookup(std::nullopt);
        const auto refused = guesser->next_as<RelayRefused>();
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->reason, RelayRefusal::NO_SUCH_CODE);
    }
    auto [guesser, guesser_id] = shared.connect("203.0.113.9");
    shared.say(guesser_id, join);
    EXPECT_TRUE(shared.directory.lookups.empty());
    const auto refused = guesser->next_as<RelayRefused>();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->reason, RelayRefusal::TOO_MANY_TRIES);

    // Speaking while the lookup is away is out of place; the answer then finds nobody.
    auto [eager, eager_id] = shared.connect();
    join.code = 0x9999;
    shared.say(eager_id, join);
    shared.say(eager_id, RelayOpen{});
    EXPECT_TRUE(eager->closed);
    shared.directory.answer_lookup(there);
    const auto bad = eager->next_as<RelayRefused>();
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->reason, RelayRefusal::BAD_MESSAGE);
    EXPECT_TRUE(eager->sent.empty());

    // A directory that never answers holds nobody past the greeting's time.
    auto [waiter, waiter_id] = shared.connect();
    join.code = 0x7777;
    shared.say(waiter_id, join);
    shared.now_ms += RelayLimits{}.greeting_ms;
    shared.server.tick(shared.now_ms);
    EXPECT_TRUE(waiter->closed);
    EXPECT_EQ(shared.server.clients(), 0u);
    shared.directory.answer_lookup(there);
    EXPECT_FALSE(waiter->next_as<RelayMoved>().has_value());
}

}  // namespace

namespace {

uint64_t clock_ms()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Services the directory until done() or timeout_ms have passed, as the server's loop does.
template <typename Done>
bool serve_until(SharedCodes& codes, Done done, int timeout_ms = 3000)
{
    const uint64_t until = clock_ms() + static_cast<uint64_t>(timeout_ms);
    while (!done() && clock_ms() < until) {
        codes.service(clock_ms());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// The directory against a real Redis: a code claimed is set to this server, one another server
// holds is not ours, a lookup finds another's address and not our own, a release deletes; a Redis
// that stops answering has every question answered as a server alone would within its time.
TEST(SharedCodesRedis, ClaimsLooksUpReleasesAndAnswersAloneWhenRedisStalls)
{
    RedisServer redis;
    if (!redis.missing().empty()) {
        GTEST_SKIP() << redis.missing();
    }
    const RelayAddress own{"127.0.0.1", 7451};
    SharedCodes codes({"127.0.0.1", redis.port()}, own);
    ASSERT_TRUE(codes.start(2000));
    std::optional<bool> ours;
    codes.claim(0x111, [&ours](bool answer) { ours = answer; });
    ASSERT_TRUE(serve_until(codes, [&] { return ours.has_value(); }));
    EXPECT_TRUE(*ours);
    EXPECT_EQ(redis.get(shared_code_key(0x111)), "127.0.0.1:7451");
    ASSERT_TRUE(redis.set(shared_code_key(0x222), "10.0.0.2:7451"));
    ours.reset();
    codes.claim(0x222, [&ours](bool answer) { ours = answer; });
    ASSERT_TRUE(serve_until(codes, [&] { return ours.has_value(); }));
    EXPECT_FALSE(*ours) << "another server holds it";
    EXPECT_EQ(redis.get(shared_code_key(0x222)), "10.0.0.2:7451");

    const struct {
        uint64_t code;
        const char* value;   // nullptr: no key
        std::optional<RelayAddress> found;
    } LOOKUPS[] = {
        {0x222, "10.0.0.2:7451", RelayAddress{"10.0.0.2", 7451}},
        {0x111, "127.0.0.1:7451", std::nullopt},   // our own
        {0x333, nullptr, std::nullopt},
        {0x444, "10.0.0.2", std::nullopt},
        {0x555, "10.0.0.2:7451; rm -rf /", std::nullopt},
    };
    for (const auto& lookup : LOOKUPS) {
        if (lookup.value != nullptr && lookup.code != 0x111 && lookup.code != 0x222) {
            ASSERT_TRUE(redis.set(shared_code_key(lookup.code), lookup.value));
        }
        bool answered = false;
        std::optional<RelayAddress> there;
        codes.look_up(lookup.code, [&](std::optional<RelayAddress> found) {
            answered = true;
            there = found;
        });
        ASSERT_TRUE(serve_until(codes, [&] { return answered; }));
        EXPECT_EQ(there, lookup.found) << lookup.code;
    }
    codes.release(0x111);
    EXPECT_TRUE(serve_until(codes, [&] { return !redis.get(shared_code_key(0x111)).has_value(); }));
    EXPECT_EQ(codes.carried(), 0u);

    // Stalled: the claim is ours and the lookup finds nothing, each within the answer's time. The
    // stall is said once, however often the server tries again meanwhile (the system accepts a
    // connection for a Redis that is stopped, and it answers nothing), and its end once.
    testing::internal::CaptureStderr();
    redis.pause();
    ours.reset();
    bool looked = false;
    codes.claim(0x666, [&ours](bool answer) { ours = answer; });
    codes.look_up(0x222, [&looked](std::optional<RelayAddress> found) { looked = !found.has_value(); });
    const uint64_t asked = clock_ms();
    EXPECT_TRUE(serve_until(codes, [&] { return ours.has_value() && looked; }, 4000));
    EXPECT_GE(clock_ms() - asked, SharedCodes::ANSWER_MS - 50);
    EXPECT_TRUE(ours.value_or(false));
    const uint64_t tried_again = clock_ms() + SharedCodes::RECONNECT_MS + SharedCodes::ANSWER_MS + 200;
    serve_until(codes, [&] { return clock_ms() >= tried_again; }, 5000);
    EXPECT_FALSE(codes.connected());
    // Back: connected again within a second or two, and the code handed out meanwhile is there.
    redis.resume();
    EXPECT_TRUE(serve_until(codes, [&] { return codes.connected(); }, 4000));
    EXPECT_TRUE(serve_until(codes, [&] { return redis.get(shared_code_key(0x666)).has_value(); }, 1000));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find("no answer within 2 s"), std::string::npos) << said;
    EXPECT_NE(said.find("answers again"), std::string::npos) << said;
}

}  // namespace

namespace {

// --redis and --public-address as the command line gives them: a server that shares its codes
// must know where the others send players, and what it is told is read as an address.
TEST(SharedCodesOptions, TheRedisNeedsAnAddressForTheOthersAndEachIsReadAsOne)
{
    const struct {
        std::vector<std::string> words;
        CommandLineResult parsed;
        std::string conflict;
        std::string public_address;
    } CASES[] = {
        {{"--redis", "10.0.0.5", "--bind", "10.0.0.1"}, CommandLineResult::RUN, "", "10.0.0.1:7451"},
        {{"--redis", "10.0.0.5:6380", "--public-address", "relay-2.example.org:7451"}, CommandLineResult::RUN, "",
         "relay-2.example.org:7451"},
        {{"--redis", "10.0.0.5"}, CommandLineResult::RUN,
         "--redis needs --public-address HOST:PORT or --bind ADDRESS: the address the other servers send players to", ""},
        {{"--public-address", "relay:7451"}, CommandLineResult::RUN, "--public-address goes with --redis", "relay:7451"},
        {{"--redis", "10.0.0.5:0"}, CommandLineResult::BAD, "", ""},
        {{"--redis", "10.0.0.5", "--public-address", "relay"}, CommandLineResult::BAD, "", ""},
    };
    for (const auto& c : CASES) {
        std::vector<std::string> words = {"pairfall-server"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        ServerOptions chosen;
        testing::internal::CaptureStderr();
        const CommandLineResult parsed = parse_command_line<ServerOptions>(
            "pairfall-server", "", server_flags(), static_cast<int>(argv.size()), argv.data(), chosen);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(parsed, c.parsed) << c.words[1] << said;
        if (parsed == CommandLineResult::RUN) {
            EXPECT_EQ(server_options_conflict(chosen), c.conflict) << c.words[1];
            EXPECT_EQ(public_address_of(chosen), c.public_address) << c.words[1];
        }
    }
}

}  // namespace
