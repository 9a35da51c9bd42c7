/*
 * Reads and writes the text form of a relay address; parse_relay_address splits at the first
 * colon, checks the host, then the port, and copies the host out of the text.
 */
#include "game/net/relay_address.h"

#include <algorithm>
#include <charconv>

namespace {

bool host_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

std::optional<RelayAddress> parse_relay_address(std::string_view text, uint16_t default_port)
{
    if (text.empty() || text.size() > MAX_RELAY_ADDRESS) {
        return std::nullopt;
    }
    const size_t colon = text.find(':');
    const std::string_view host = text.substr(0, colon);
    if (host.empty() || !std::all_of(host.begin(), host.end(), host_character) || host.front() == '-' ||
        host.front() == '.') {
        return std::nullopt;
    }
    RelayAddress address{std::string(host), default_port};
    if (colon == std::string_view::npos) {
        return default_port != 0 ? std::optional(address) : std::nullopt;
    }
    const std::string_view port = text.substr(colon + 1);
    unsigned value = 0;
    const auto [end, fault] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars stops at the first character that is no digit, so the end test refuses "80x" and
    // a second colon; a number too large for value comes back as a fault. The empty test must stay
    // ahead of front().
    if (port.empty() || port.front() == '0' || fault != std::errc{} || end != port.data() + port.size() || value < 1 ||
        value > 65535) {
        return std::nullopt;
    }
    address.port = static_cast<uint16_t>(value);
    return address;
}

std::string relay_address_text(const RelayAddress& address)
{
    return address.host + ":" + std::to_string(address.port);
}
