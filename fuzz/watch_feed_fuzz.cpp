// What a relay server (or whoever answers at its address) may send a watcher. The input is a run
// of packets, each a 16-bit little-endian length and its bytes, that the server's end of a loopback
// pair sends; with the first byte odd, a well-formed start of a match (the server's WATCHING, the
// host's hello, a level file and the settings) comes first, so that the inputs after it are read
// too. The watcher's machine then runs on what came: its events are due in the order of their
// moments, and the watch ends in one line or the packets, never in anything worse.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/command_line.h"
#include "game/net/loopback_transport.h"
#include "game/net/messages.h"
#include "game/net/watch/watch_feed.h"
#include "platform/input/clock.h"
#include "platform/machine.h"

namespace {

void send_watched(LoopbackTransport& server, uint8_t side, const Message& message)
{
    server.send(encode_relay_watched(side, encode(message)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    auto [near, far] = LoopbackTransport::pair();
    LoopbackTransport& server = *far;
    if (data[0] & 1) {
        server.send(encode_relay(RelayWatching{2000}));
        send_watched(server, 1, Hello{PROTOCOL_VERSION, std::string(program_version())});
        send_watched(server, 0, Hello{PROTOCOL_VERSION, std::string(program_version())});
        const std::vector<uint8_t> levels(64, 7);
        send_watched(server, 0, FileMessage{FileKind::LEVELS, file_hash(levels), levels});
        send_watched(server, 0, Settings{4321, 2027, 1, 3});
    }
    size_t at = 1;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        server.send(std::vector<uint8_t>(data + at + 2, data + at + 2 + length));
        at += 2 + length;
    }
    // Then the server is gone: whatever it said is still read first, and no second connection
    // is made.
    server.close();
    std::unique_ptr<Transport> first = std::move(near);
    WatchFeed feed(
        [&first](std::string& error) -> std::unique_ptr<Transport> {
            error = "no answer from the server";
            return std::move(first);
        },
        12345, 5, 0);
    std::string error;
    if (!feed.begin(error)) {
        if (error.empty()) {
            std::abort();   // a watch that cannot begin says why
        }
        return 0;
    }
    InputStream stream;
    stream.begin({feed.settings().first_tick, {2027, 1, 3}});
    uint64_t last_ns = 0;
    try {
        for (int tick = 0; tick < 100'000; ++tick) {
            stream.advance(TICK_NS);
            feed.produce(stream);
            InputEvent event{};
            while (stream.next_due(event)) {
                if (event.at_ns < last_ns) {
                    std::abort();
                }
                last_ns = event.at_ns;
            }
        }
    } catch (const ProgramEnd&) {
        if (feed.end_line().empty()) {
            std::abort();   // a watch that ends says why
        }
    }
    return 0;
}
