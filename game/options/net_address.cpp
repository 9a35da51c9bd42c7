#include "game/options/net_address.h"

#include <charconv>

bool parse_port(std::string_view text, uint16_t& port)
{
    unsigned value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (fault != std::errc{} || end != text.data() + text.size() || value < 1 || value > 65535) {
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

bool parse_host_and_port(std::string_view text, std::string& host, uint16_t& port, uint16_t default_port)
{
    const size_t colon = text.rfind(':');
    // A bare IPv6 address has colons of its own; ENet here speaks IPv4 only, so any colon names a port.
    const std::string_view name = text.substr(0, colon);
    if (name.empty()) {
        return false;
    }
    uint16_t chosen = default_port;
    if (colon != std::string_view::npos && !parse_port(text.substr(colon + 1), chosen)) {
        return false;
    }
    host = std::string(name);
    port = chosen;
    return true;
}
