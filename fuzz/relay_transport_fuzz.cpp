// What a relay server (or whoever answers at its address) may send the game. The input is a run of
// packets, each a 16-bit little-endian length and its bytes, that the server's end of a loopback
// pair sends; the game opens a match or joins one by its first byte, then plays on the link. It
// ends in a refusal, a fault or the packets, never in anything worse.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/net/loopback_transport.h"
#include "game/net/relay_transport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    auto [near, far] = LoopbackTransport::pair();
    LoopbackTransport& server = *far;
    size_t at = 1;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        server.send(std::vector<uint8_t>(data + at + 2, data + at + 2 + length));
        at += 2 + length;
    }
    // Then the server is gone: whatever it said is still read first.
    server.close();
    RelayTransport relay(std::move(near));
    std::string error;
    bool in_match = false;
    if (data[0] & 1) {
        in_match = relay.join(12345, error);
    } else if (relay.open(error)) {
        in_match = relay.wait_for_other(0, error);
    }
    if (!in_match && error.empty() && (data[0] & 1)) {
        std::abort();   // a join that failed says why
    }
    for (int i = 0; i < 1000 && relay.state() == LinkState::OPEN; ++i) {
        const std::optional<std::vector<uint8_t>> packet = relay.receive(0);
        if (!packet && server.state() == LinkState::OPEN && relay.state() == LinkState::OPEN) {
            break;
        }
        if (packet && packet->size() > MAX_RELAYED_BYTES) {
            std::abort();
        }
    }
    (void)relay.round_trip_ms();
    return 0;
}
