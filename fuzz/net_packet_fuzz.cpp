// The packets of a network match, as the other side (or anyone who finds the port) may send them.
// The input is a run of packets, each a 16-bit little-endian length and its bytes. Every packet
// either decodes to a message that encodes back to the very same bytes, or is refused; and the
// whole run, fed to a host's lockstep as the guest's packets, ends in nothing worse than a fault.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/net/lockstep.h"
#include "game/net/loopback_transport.h"
#include "game/net/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto [host_link, guest_link] = LoopbackTransport::pair();
    Lockstep host(*host_link, HOST_SIDE, 2);
    size_t at = 0;
    uint32_t tick = 0;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        const std::vector<uint8_t> packet(data + at + 2, data + at + 2 + length);
        at += 2 + length;
        if (const std::optional<Message> message = decode(packet); message && encode(*message) != packet) {
            std::abort();
        }
        guest_link->send(packet);
        host.receive(0);
        host.publish(++tick);
        if (host.ready_for(tick)) {
            for (const SidedInput& input : host.take_through(tick)) {
                if (input.side != GUEST_SIDE || !side_sends(GUEST_SIDE, input.input.kind) || input.input.tick > tick) {
                    std::abort();
                }
            }
        }
        host.compare_state(tick, tick);
        if (host.fault_before(tick) != NetFault::NONE) {
            break;
        }
    }
    return 0;
}
