#pragma once
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "game/net/relay_messages.h"
#include "relay_clients.h"

// The next message of the relay's other than its pings, round trips and counts of watchers, decoded,
// its bytes left in packet; nothing when none came within timeout_ms.
inline std::optional<RelayMessage> next_message(RelayClient& client, std::vector<uint8_t>& packet, int timeout_ms = 3000)
{
    for (;;) {
        std::optional<std::vector<uint8_t>> got = client.receive(timeout_ms);
        if (!got) {
            return std::nullopt;
        }
        packet = std::move(*got);
        std::optional<RelayMessage> message = decode_relay(packet);
        if (!message || (!std::holds_alternative<RelayPing>(*message) && !std::holds_alternative<RelayPeerLink>(*message) &&
                         !std::holds_alternative<RelayWatchers>(*message))) {
            return message;
        }
    }
}
