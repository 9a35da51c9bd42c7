// What another relay server or the shared store of codes says of where a match is: the address a
// Redis value or a MOVED message holds. Whatever the bytes, the reader says an address or none;
// an address it reads is written back as the same text, and goes over as a MOVED and back whole.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/net/relay_messages.h"
#include "server/shared_codes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const RelayAddress own{"10.0.0.1", 7451};
    const std::optional<RelayAddress> there = code_holder(text, own);
    if (there) {
        if (*there == own || relay_address_text(*there) != text || parse_relay_address(text) != there) {
            std::abort();
        }
        const std::optional<RelayMessage> moved = decode_relay(encode_relay(RelayMoved{*there}));
        if (!moved || !std::holds_alternative<RelayMoved>(*moved) || std::get<RelayMoved>(*moved).to != *there) {
            std::abort();
        }
    }
    // The same bytes as the body of a MOVED, as another server might send them.
    std::vector<uint8_t> packet = {static_cast<uint8_t>(RelayType::MOVED), static_cast<uint8_t>(size)};
    packet.insert(packet.end(), data, data + size);
    if (const std::optional<RelayMessage> read = decode_relay(packet); read && size <= MAX_RELAY_ADDRESS) {
        if (!std::holds_alternative<RelayMoved>(*read) || relay_address_text(std::get<RelayMoved>(*read).to) != text) {
            std::abort();
        }
    }
    return 0;
}
