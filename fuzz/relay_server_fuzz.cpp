// What players may send a relay server, each message checked by the relay's reader and its rules.
// The input is a run of steps: a byte naming one of four players (its low two bits) and what
// happens (the rest: connect, a message, a disconnection, time passing), then for a message a
// 16-bit little-endian length and its bytes. Every message either decodes to one that encodes
// back to the same bytes or is refused; the relay never speaks on a link it closed, never
// forwards what is not a DATA, and its counts stay within its players. A watcher may come too.
// An input of odd length runs the relay with codes shared with other servers: a step of no time
// then answers the directory's oldest question (by the step's player: a code claimed is ours for
// players 0 and 2, a code looked up is found elsewhere for 1 and 3), and the relay lets go only
// of codes it holds, each once. An input whose length leaves 2 or 3 divided by 4 runs a relay
// that keeps a rating list (its reports looked at by nobody), which pairs players who asked alike
// for a rated match; the others refuse every rated open and join.
#include <array>
#include <deque>
#include <functional>
#include <set>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/net/relay_messages.h"
#include "server/relay_server.h"

namespace {

// The last code the relay handed out: a JOIN of code 0 in the input joins it, so that the fuzzer
// reaches a paired match without guessing 40 bits.
uint64_t last_code = 0;

struct FuzzLink : RelayLink {
    bool closed = false;
    void send(std::span<const uint8_t> packet, bool) override
    {
        if (closed) {
            std::abort();
        }
        const std::optional<RelayMessage> message = decode_relay(packet);
        if (!message) {
            std::abort();
        }
        if (const auto* opened = std::get_if<RelayOpened>(&*message)) {
            last_code = opened->code;
        }
    }
    void close() override { closed = true; }
    size_t queued_bytes() const override { return 0; }
    std::optional<uint32_t> round_trip_ms() const override { return std::nullopt; }
    uint32_t round_trip_spread_ms() const override { return 0; }
};

struct FuzzDirectory : CodeDirectory {
    std::deque<std::function<void(size_t who)>> questions;
    std::set<uint64_t> held;
    void claim(uint64_t code, std::function<void(bool)> done) override
    {
        questions.push_back([this, code, done](size_t who) {
            const bool ours = who % 2 == 0;
            if (ours && !held.insert(code).second) {
                std::abort();
            }
            done(ours);
        });
    }
    void release(uint64_t code) override
    {
        if (held.erase(code) == 0) {
            std::abort();
        }
    }
    void look_up(uint64_t, std::function<void(std::optional<RelayAddress>)> done) override
    {
        questions.push_back([done](size_t who) {
            done(who % 2 == 1 ? std::optional(RelayAddress{"10.0.0.2", 7451}) : std::nullopt);
        });
    }
    void service(uint64_t) override {}
};

struct IgnoredReports : RatedReports {
    void reported(uint64_t, uint64_t, uint8_t, const std::string&, const MatchRecord&, std::span<const uint8_t>,
                  uint64_t) override
    {
    }
    void gone(uint64_t) override {}
    void look(RelayServer&, uint64_t) override {}
};

bool round_trips(const std::vector<uint8_t>& packet, const RelayMessage& message)
{
    // A greeting of another version is answered without reading what follows its version.
    if (const auto* open = std::get_if<RelayOpen>(&message); open && open->protocol != RELAY_PROTOCOL_VERSION) {
        return true;
    }
    if (const auto* join = std::get_if<RelayJoin>(&message); join && join->protocol != RELAY_PROTOCOL_VERSION) {
        return true;
    }
    if (const auto* watch = std::get_if<RelayWatch>(&message); watch && watch->protocol != RELAY_PROTOCOL_VERSION) {
        return true;
    }
    return encode_relay(message) == packet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RelayLimits limits;
    limits.max_clients = 4;
    RelayServer relay(limits);
    FuzzDirectory directory;
    if (size % 2 == 1) {
        relay.share_codes(&directory);
    }
    IgnoredReports reports;
    if (size % 4 >= 2) {
        relay.take_rated_reports(&reports);
    }
    std::vector<std::unique_ptr<FuzzLink>> links;
    std::array<std::optional<RelayServer::ClientId>, 4> players{};
    std::array<FuzzLink*, 4> player_links{};
    uint64_t now_ms = 1000;
    size_t at = 0;
    while (at < size) {
        const uint8_t step = data[at++];
        const size_t who = step & 3;
        switch (step >> 2 & 3) {
        case 0:
            links.push_back(std::make_unique<FuzzLink>());
            player_links[who] = links.back().get();
            players[who] = relay.connected(*links.back(), who < 2 ? "192.0.2.1" : "192.0.2.2", now_ms);
            break;
        case 1: {
            if (at + 2 > size) {
                return 0;
            }
            const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
            std::vector<uint8_t> packet(data + at + 2, data + at + 2 + length);
            at += 2 + length;
            if (const auto join = decode_relay(packet); join && std::holds_alternative<RelayJoin>(*join) &&
                                                        std::get<RelayJoin>(*join).code == 0) {
                RelayJoin known = std::get<RelayJoin>(*join);
                known.code = last_code;
                packet = encode_relay(known);
            }
            // A WATCH of code 0 watches it too.
            if (const auto watch = decode_relay(packet); watch && std::holds_alternative<RelayWatch>(*watch) &&
                                                         std::get<RelayWatch>(*watch).code == 0 &&
                                                         std::get<RelayWatch>(*watch).protocol == RELAY_PROTOCOL_VERSION) {
                RelayWatch known = std::get<RelayWatch>(*watch);
                known.code = last_code;
                packet = encode_relay(known);
            }
            if (const std::optional<RelayMessage> message = decode_relay(packet); message && !round_trips(packet, *message)) {
                std::abort();
            }
            if (players[who] && !player_links[who]->closed) {
                relay.received(*players[who], packet, (step & 0x10) != 0, now_ms);
            }
            break;
        }
        case 2:
            if (players[who] && !player_links[who]->closed) {
                relay.disconnected(*players[who], (step & 0x10) != 0);
                player_links[who]->closed = true;
            }
            break;
        case 3:
            if (step >> 4 == 0 && !directory.questions.empty()) {
                const auto answer = std::move(directory.questions.front());
                directory.questions.pop_front();
                answer(who);
                break;
            }
            now_ms += uint64_t(step >> 4) * 700;
            relay.tick(now_ms);
            relay.serve_watchers(now_ms);
            break;
        }
        if (relay.clients() > 4 ||
            relay.paired_matches() * 2 + relay.waiting_matches() + relay.watchers() > relay.clients() ||
            relay.kept_matches() > 4) {
            std::abort();
        }
    }
    return 0;
}
