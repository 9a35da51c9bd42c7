#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Where a relay server is reached: a host (a name or an IPv4 address) and a port, written
// "host:port". Servers that share their codes send a player on to the one that carries his match
// by this text, and keep it in their shared store; both are read back by parse_relay_address, so
// whatever comes from another server or from the store is bounded and checked before it is used.
inline constexpr size_t MAX_RELAY_ADDRESS = 100;

struct RelayAddress {
    std::string host;
    uint16_t port = 0;
    bool operator==(const RelayAddress&) const = default;
};

// "host:port"; with default_port other than 0 "host" alone too. The host is letters, digits, dots
// and dashes (a DNS name or an IPv4 address), the port 1 to 65535 in its digits alone (no sign,
// no leading zero, so that an address has one text), the whole at most
// MAX_RELAY_ADDRESS characters; nothing for anything else.
std::optional<RelayAddress> parse_relay_address(std::string_view text, uint16_t default_port = 0);
std::string relay_address_text(const RelayAddress& address);
