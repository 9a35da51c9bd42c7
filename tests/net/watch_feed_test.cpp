#include <gtest/gtest.h>

#include <vector>

#include "common/command_line.h"
#include "game/net/lockstep.h"
#include "game/net/loopback_transport.h"
#include "game/net/watch/watch_feed.h"
#include "platform/input/clock.h"
#include "platform/machine.h"

namespace {

// The server's end of each connection a watcher makes, with what it says on it already queued.
struct Server {
    std::vector<std::vector<std::vector<uint8_t>>> connections;   // what each connection says, in turn
    std::vector<LoopbackTransport*> ends;
    std::vector<std::unique_ptr<LoopbackTransport>> kept;
    std::vector<std::vector<uint8_t>> heard;   // what the watcher said on the first connection
    bool close_after = true;

    WatchFeed::Connect connect()
    {
        return [this](std::string& error) -> std::unique_ptr<Transport> {
            if (ends.size() == connections.size()) {
                error = "no answer from the server";
                return nullptr;
            }
            auto [near, far] = LoopbackTransport::pair();
            for (const auto& packet : connections[ends.size()]) {
                far->send(packet);
            }
            if (close_after) {
                far->close();
            }
            ends.push_back(far.get());
            kept.push_back(std::move(far));
            return std::move(near);
        };
    }
};

std::vector<uint8_t> watched(uint8_t side, const Message& message) { return encode_relay_watched(side, encode(message)); }

std::vector<std::vector<uint8_t>> start_of_match()
{
    const std::vector<uint8_t> levels(100, 3);
    return {encode_relay(RelayWatching{3000}), watched(1, Hello{PROTOCOL_VERSION, std::string(program_version())}),
            watched(0, Hello{PROTOCOL_VERSION, std::string(program_version())}),
            watched(0, FileMessage{FileKind::LEVELS, file_hash(levels), levels}), watched(0, Settings{777, 2027, 1, 3})};
}

Inputs inputs(uint32_t first, uint32_t last, std::vector<StampedInput> events = {})
{
    Inputs in;
    in.first_tick = first;
    in.last_tick = last;
    in.events = std::move(events);
    return in;
}

// Runs the machine's clock on the feed poll by poll as far as it goes: every event as it is due.
std::vector<InputEvent> run(WatchFeed& feed, uint32_t ticks, std::string& end)
{
    InputStream stream;
    stream.begin({feed.settings().first_tick, {2027, 1, 3}});
    std::vector<InputEvent> got;
    try {
        for (uint64_t poll = 0; poll < ticks * TICK_NS / POLL_NS; ++poll) {
            stream.advance(POLL_NS);
            feed.produce(stream);
            InputEvent event{};
            while (stream.next_due(event)) {
                got.push_back(event);
            }
        }
    } catch (const ProgramEnd&) {
        end = feed.end_line();
    }
    return got;
}

const StampedInput HOST_KEY{2, 100, InputKind::KEY_DOWN, 0x04, 0};
const StampedInput GUEST_KEY{2, 100, InputKind::REMOTE_KEY, 0x50, 0};
const StampedInput GUEST_EARLIER{3, 10, InputKind::REMOTE_KEY, 0x4F, 0};
const StampedInput HOST_LATER{3, 20, InputKind::KEY_UP, 0x04, 0};

// Both sides' inputs in the lockstep's order (by moment, the host's first at one moment), each due
// only once both sides have closed its tick; the machine waits at the edge of what has come and
// ends with the line that says the match is over.
TEST(WatchFeed, GivesBothSidesInputsInTheLockstepsOrderOnlyOnceBothClosedTheirTicks)
{
    Server server;
    auto connection = start_of_match();
    connection.push_back(watched(0, inputs(0, 3, {HOST_KEY, HOST_LATER})));
    connection.push_back(watched(1, inputs(0, 1)));
    connection.push_back(watched(1, inputs(2, 5, {GUEST_KEY, GUEST_EARLIER})));
    // A repeat of ticks already closed, as a side sends what the other has not acknowledged: its
    // inputs are taken once.
    connection.push_back(watched(0, inputs(2, 3, {HOST_KEY, HOST_LATER})));
    connection.push_back(watched(1, inputs(0, 5, {GUEST_KEY, GUEST_EARLIER})));
    connection.push_back(encode_relay(RelayWatchEnd{WatchEnd::OVER}));
    server.connections = {connection};
    WatchFeed feed(server.connect(), 42, 3, 0);
    std::string error;
    ASSERT_TRUE(feed.begin(error)) << error;
    EXPECT_EQ(feed.settings().first_tick, 777u);
    EXPECT_EQ(feed.delay_ms(), 3000u);
    ASSERT_EQ(feed.files().size(), 1u);
    EXPECT_EQ(feed.known_until_ns(), 4 * TICK_NS) << "the host closed through tick 3, the guest through 5";
    std::string end;
    const std::vector<InputEvent> got = run(feed, 100, end);
    const auto at = [](const StampedInput& e) { return uint64_t{e.tick} * TICK_NS + uint64_t{e.within_us} * 1000; };
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].kind, InputKind::KEY_DOWN) << "the host's first at one moment";
    EXPECT_EQ(got[1].kind, InputKind::REMOTE_KEY);
    EXPECT_EQ(got[2].a, GUEST_EARLIER.a);
    EXPECT_EQ(got[3].kind, InputKind::KEY_UP);
    EXPECT_GE(got[2].at_ns, at(GUEST_EARLIER));
    EXPECT_EQ(end, "the match is over");
}

// The watcher's machine takes both sides' inputs by the players' rules: while the guest types
// (his entry in the rating list) his typed characters and keys reach the BIOS keyboard and the
// host's do not; otherwise the guest's characters go nowhere.
TEST(WatchFeed, InputsEnterByThePlayersRulesAsTheGuestTypesOrNot)
{
    const StampedInput host_character{2, 0, InputKind::CHARACTER, 0x04, 'a'};
    const StampedInput guest_character{2, 500, InputKind::CHARACTER, 0x05, 'b'};
    for (const int typing : {HOST_SIDE, GUEST_SIDE}) {
        Server server;
        auto connection = start_of_match();
        connection.push_back(watched(0, inputs(0, 3, {host_character})));
        connection.push_back(watched(1, inputs(0, 3, {guest_character, GUEST_EARLIER})));
        connection.push_back(encode_relay(RelayWatchEnd{WatchEnd::OVER}));
        server.connections = {connection};
        WatchFeed feed(server.connect(), 42, 3, 0);
        feed.delivery().set_typing_side([typing] { return typing; });
        std::string error;
        ASSERT_TRUE(feed.begin(error)) << error;
        std::string end;
        const std::vector<InputEvent> got = run(feed, 100, end);
        ASSERT_EQ(got.size(), 2u) << typing;
        if (typing == HOST_SIDE) {
            EXPECT_EQ(got[0].b, uint32_t{'a'});
            EXPECT_EQ(got[1].kind, InputKind::REMOTE_KEY) << "the guest's key as the other machine's";
        } else {
            EXPECT_EQ(got[0].b, uint32_t{'b'});
            EXPECT_EQ(got[1].kind, InputKind::KEY_DOWN) << "the guest's key as the BIOS keyboard's";
        }
    }
}

// The connection is lost in the middle, or the server lets the watcher go for falling behind, or
// the connection stays open and nothing comes on it any more (not even the server's pings): a new
// one sends the match from its start again, and the watcher takes it up where it was, each input
// once.
TEST(WatchFeed, ALostConnectionOrAWatcherLetGoIsTakenUpAgainWithEachInputOnce)
{
    enum class Way { CLOSED, LET_GO, SILENT };
    for (const Way way : {Way::CLOSED, Way::LET_GO, Way::SILENT}) {
        const bool let_go = way == Way::LET_GO;
        Server server;
        server.close_after = way != Way::SILENT;
        auto first = start_of_match();
        first.push_back(watched(0, inputs(0, 3, {HOST_KEY})));
        first.push_back(watched(1, inputs(0, 3, {GUEST_KEY})));
        if (let_go) {
            first.push_back(encode_relay(RelayWatchEnd{WatchEnd::BEHIND}));
        }
        auto second = first;
        second.resize(first.size() - (let_go ? 1 : 0));
        second.push_back(watched(0, inputs(4, 9, {{5, 0, InputKind::KEY_UP, 0x04, 0}})));
        second.push_back(watched(1, inputs(4, 9)));
        second.push_back(encode_relay(RelayWatchEnd{WatchEnd::OVER}));
        server.connections = {first, second};
        WatchFeed feed(server.connect(), 42, 3, 0, {}, 50);
        std::string error;
        ASSERT_TRUE(feed.begin(error)) << error;
        std::string end;
        const std::vector<InputEvent> got = run(feed, 100, end);
        ASSERT_EQ(got.size(), 3u) << static_cast<int>(way);
        EXPECT_EQ(got[2].kind, InputKind::KEY_UP);
        EXPECT_EQ(end, "the match is over");
        EXPECT_EQ(server.ends.size(), 2u);
    }
}

// What no server of ours sends, and a match of another program: one line, never a run on it.
TEST(WatchFeed, WhatNoMatchSendsEndsTheWatchWithOneLine)
{
    const struct {
        const char* what;
        std::vector<std::vector<uint8_t>> after_start;
        const char* line;
    } cases[] = {
        {"inputs out of their place", {watched(0, inputs(5, 6))}, "the server sent a packet that is none of a match"},
        {"a host's key from the guest",
         {watched(1, inputs(0, 3, {{1, 0, InputKind::KEY_DOWN, 4, 0}}))},
         "the server sent a packet that is none of a match"},
        {"a second settings", {watched(0, Settings{1, 2027, 1, 3})}, "the server sent a packet that is none of a match"},
        {"garbage", {{13, 0, 9, 9}}, "the server sent a packet that is none of a match"},
        {"a player's packet", {{3, 4, 0, 0}}, "the server sent what is no message of a watched match"},
        {"a player's message", {encode_relay(RelayPaired{})}, "the server sent what is no message of a watched match"},
        {"a refusal", {encode_relay(RelayRefused{RelayRefusal::WATCHER_SENT})}, "a watcher sends nothing into the match"},
    };
    for (const auto& c : cases) {
        Server server;
        auto connection = start_of_match();
        connection.insert(connection.end(), c.after_start.begin(), c.after_start.end());
        server.connections = {connection};
        WatchFeed feed(server.connect(), 42, 3, 0);
        std::string error;
        ASSERT_TRUE(feed.begin(error)) << c.what << error;
        std::string end;
        run(feed, 100, end);
        EXPECT_EQ(end, c.line) << c.what;
    }
    Server other;
    auto connection = start_of_match();
    connection[2] = watched(0, Hello{PROTOCOL_VERSION, "0.0-other"});
    other.connections = {connection};
    WatchFeed feed(other.connect(), 42, 3, 0);
    std::string error;
    EXPECT_FALSE(feed.begin(error));
    EXPECT_EQ(error, "the match is played by another version of pairfall (0.0-other)");
    Server none;
    WatchFeed nobody(none.connect(), 42, 3, 0);
    EXPECT_FALSE(nobody.begin(error));
    EXPECT_EQ(error, "no answer from the server");
}

}  // namespace
