#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The game's port unless the user names another: UDP, on the hosting machine only.
inline constexpr uint16_t DEFAULT_PORT = 7450;

// "host" or "host:port", an IPv6 address bare or as "[address]:port": the host's name and port,
// DEFAULT_PORT when none is given; false for an empty name or a port that is not 1 to 65535.
bool parse_host_and_port(std::string_view text, std::string& host, uint16_t& port);
bool parse_port(std::string_view text, uint16_t& port);
