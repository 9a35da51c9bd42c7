// A client sent on by a server that shares its codes: the player's join and the watcher's watch
// each follow one MOVED to the server it names, and no second one.
#include <gtest/gtest.h>

#include <map>

#include "common/command_line.h"
#include "game/net/lockstep.h"
#include "game/net/loopback_transport.h"
#include "game/net/relay_transport.h"
#include "game/net/watch/watch_feed.h"
#include "platform/input/clock.h"
#include "platform/machine.h"

namespace {

// Servers played by the test: what each says to whoever connects, by its address; what was said
// to each is kept. A server in closes says it all on its next connection, then closes it.
struct Servers {
    std::map<std::string, std::vector<std::vector<uint8_t>>> says;
    std::map<std::string, std::vector<std::vector<uint8_t>>> closes;
    std::vector<std::pair<std::string, std::unique_ptr<LoopbackTransport>>> ends;

    std::unique_ptr<Transport> connect(const std::string& address, std::string& error)
    {
        auto [near, far] = LoopbackTransport::pair();
        if (const auto closing = closes.find(address); closing != closes.end()) {
            for (const auto& packet : closing->second) {
                far->send(packet);
            }
            far->close();
            closes.erase(closing);
        } else if (const auto found = says.find(address); found != says.end()) {
            for (const auto& packet : found->second) {
                far->send(packet);
            }
        } else {
            error = "no answer from " + address;
            return nullptr;
        }
        ends.emplace_back(address, std::move(far));
        return std::move(near);
    }
    ConnectTo connect_to()
    {
        return [this](const RelayAddress& to, std::string& error) { return connect(relay_address_text(to), error); };
    }
    // The greetings each connection brought, in turn.
    std::vector<RelayMessage> greetings()
    {
        std::vector<RelayMessage> got;
        for (auto& [address, end] : ends) {
            const std::optional<std::vector<uint8_t>> packet = end->receive(0);
            if (const std::optional<RelayMessage> message = packet ? decode_relay(*packet) : std::nullopt;
                message && !std::holds_alternative<RelayData>(*message)) {
                got.push_back(*message);
            }
        }
        return got;
    }
};

Inputs ticks(uint32_t first, uint32_t last)
{
    Inputs in;
    in.first_tick = first;
    in.last_tick = last;
    return in;
}

// Runs the watcher's machine on the feed until the watch ends; its last line.
std::string run_to_end(WatchFeed& feed)
{
    InputStream stream;
    stream.begin({feed.settings().first_tick, {2027, 1, 3}});
    try {
        for (uint64_t poll = 0; poll < 100 * TICK_NS / POLL_NS; ++poll) {
            stream.advance(POLL_NS);
            feed.produce(stream);
            InputEvent event{};
            while (stream.next_due(event)) {
            }
        }
    } catch (const ProgramEnd&) {
        return feed.end_line();
    }
    return "";
}

const RelayAddress SECOND{"relay-2.example.org", 7451};
const RelayAddress THIRD{"relay-3.example.org", 7451};

TEST(RelayRedirect, AJoinFollowsOneMovedAndNotASecond)
{
    const uint64_t code = 0xABCDE;
    struct Case {
        std::vector<std::vector<uint8_t>> second_says;   // nothing: the second server does not answer
        bool with_connect_to;
        bool joins;
        std::string error;
    };
    const Case cases[] = {
        {{encode_relay(RelayPaired{})}, true, true, ""},
        {{encode_relay(RelayMoved{THIRD})}, true, false,
         "the server relay-2.example.org:7451 sent us on again, to relay-3.example.org:7451 (the servers disagree where "
         "the match is)"},
        {{encode_relay(RelayRefused{RelayRefusal::NO_SUCH_CODE})}, true, false,
         relay_refusal_text(RelayRefusal::NO_SUCH_CODE)},
        {{}, true, false, "no answer from relay-2.example.org:7451"},
        {{encode_relay(RelayPaired{})}, false, false, "the match is on the server relay-2.example.org:7451"},
    };
    for (const Case& c : cases) {
        Servers servers;
        servers.says["first:7451"] = {encode_relay(RelayMoved{SECOND})};
        if (!c.second_says.empty()) {
            servers.says[relay_address_text(SECOND)] = c.second_says;
            servers.says[relay_address_text(THIRD)] = {encode_relay(RelayPaired{})};
        }
        std::string error;
        RelayTransport relay(servers.connect("first:7451", error), c.with_connect_to ? servers.connect_to() : ConnectTo{});
        EXPECT_EQ(relay.join(code, error), c.joins) << c.error;
        EXPECT_EQ(error, c.error);
        // The same join asked of each server it went to, and no further.
        const std::vector<RelayMessage> asked = servers.greetings();
        ASSERT_EQ(asked.size(), c.with_connect_to && !c.second_says.empty() ? 2u : 1u) << c.error;
        for (const RelayMessage& message : asked) {
            ASSERT_TRUE(std::holds_alternative<RelayJoin>(message));
            EXPECT_EQ(std::get<RelayJoin>(message).code, code);
        }
        if (c.joins) {
            // The match then goes to the server it was sent on to.
            relay.send(std::vector<uint8_t>{4, 1});
            const auto data = decode_relay(servers.ends.back().second->receive(0).value_or(std::vector<uint8_t>{}));
            EXPECT_TRUE(data && std::holds_alternative<RelayData>(*data));
        }
    }
}

// A watcher sent on watches there, and a connection lost is made again there too; a watcher whose
// first server names a third one is told so and watches nothing.
TEST(RelayRedirect, AWatchFollowsOneMovedAndIsTakenUpAgainWhereItWent)
{
    const std::vector<uint8_t> levels(100, 3);
    const std::vector<std::vector<uint8_t>> match = {
        encode_relay(RelayWatching{3000}),
        encode_relay_watched(1, encode(Hello{PROTOCOL_VERSION, std::string(program_version())})),
        encode_relay_watched(0, encode(Hello{PROTOCOL_VERSION, std::string(program_version())})),
        encode_relay_watched(0, encode(FileMessage{FileKind::LEVELS, file_hash(levels), levels})),
        encode_relay_watched(0, encode(Settings{777, 2027, 1, 3}))};
    {
        Servers servers;
        servers.says["first:7451"] = {encode_relay(RelayMoved{SECOND})};
        // The second server sends the start and the first ticks, and the connection is lost; made
        // again, it is the second server again that sends the rest.
        servers.closes[relay_address_text(SECOND)] = match;
        servers.closes[relay_address_text(SECOND)].push_back(encode_relay_watched(0, encode(ticks(0, 3))));
        servers.closes[relay_address_text(SECOND)].push_back(encode_relay_watched(1, encode(ticks(0, 3))));
        servers.says[relay_address_text(SECOND)] = match;
        servers.says[relay_address_text(SECOND)].push_back(encode_relay_watched(0, encode(ticks(0, 9))));
        servers.says[relay_address_text(SECOND)].push_back(encode_relay_watched(1, encode(ticks(0, 9))));
        servers.says[relay_address_text(SECOND)].push_back(encode_relay(RelayWatchEnd{WatchEnd::OVER}));
        WatchFeed feed([&servers](std::string& error) { return servers.connect("first:7451", error); }, 42, 3, 0,
                       servers.connect_to());
        std::string error;
        ASSERT_TRUE(feed.begin(error)) << error;
        EXPECT_EQ(run_to_end(feed), "the match is over");
        ASSERT_EQ(servers.ends.size(), 3u);
        EXPECT_EQ(servers.ends[1].first, relay_address_text(SECOND));
        EXPECT_EQ(servers.ends[2].first, relay_address_text(SECOND));
        const std::vector<RelayMessage> asked = servers.greetings();
        ASSERT_EQ(asked.size(), 3u);
        for (const RelayMessage& message : asked) {
            ASSERT_TRUE(std::holds_alternative<RelayWatch>(message));
            EXPECT_EQ(std::get<RelayWatch>(message).code, 42u);
        }
    }
    {
        Servers servers;
        servers.says["first:7451"] = {encode_relay(RelayMoved{SECOND})};
        servers.says[relay_address_text(SECOND)] = {encode_relay(RelayMoved{THIRD})};
        servers.says[relay_address_text(THIRD)] = match;
        WatchFeed feed([&servers](std::string& error) { return servers.connect("first:7451", error); }, 42, 3, 0,
                       servers.connect_to());
        std::string error;
        EXPECT_FALSE(feed.begin(error));
        EXPECT_EQ(error,
                  "the server relay-2.example.org:7451 sent us on again, to relay-3.example.org:7451 (the servers "
                  "disagree where the match is)");
        EXPECT_EQ(servers.ends.size(), 2u);
    }
}

}  // namespace
