/*
 * Splits an address into host and port. Bracketed text, text with several colons and plain text
 * are told apart in that order, and the caller's variables are written only once the whole text is
 * accepted.
 */
#include "game/options/net_address.h"

#include <algorithm>
#include <charconv>

bool parse_port(std::string_view text, uint16_t& port)
{
    unsigned value = 0;
    // from_chars stops at the first character that is no digit, so end must be the text's end:
    // "7450x" is refused, as is an empty text.
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (fault != std::errc{} || end != text.data() + text.size() || value < 1 || value > 65535) {
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

bool parse_host_and_port(std::string_view text, std::string& host, uint16_t& port, uint16_t default_port)
{
    // An IPv6 address has colons of its own: bare, it is the whole name; with a port, it is in
    // brackets ("[::1]:7450").
    if (text.size() > 1 && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos || close == 1) {
            return false;
        }
        const std::string_view rest = text.substr(close + 1);
        uint16_t chosen = default_port;
        // After the bracket comes nothing or a colon and a port; "[a]7450" is refused.
        if (!rest.empty() && (rest.front() != ':' || !parse_port(rest.substr(1), chosen))) {
            return false;
        }
        host = std::string(text.substr(1, close - 1));
        port = chosen;
        return true;
    }
    if (std::count(text.begin(), text.end(), ':') > 1) {
        host = std::string(text);
        port = default_port;
        return true;
    }
    const size_t colon = text.rfind(':');
    // Without a colon, npos makes this the whole text; ":7450" leaves an empty name.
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
