#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The game's port unless the user names another: UDP, on the hosting machine only.
inline constexpr uint16_t DEFAULT_PORT = 7450;

// The relay server's port (pairfall-server's), and the server asked when none is named.
inline constexpr uint16_t DEFAULT_SERVER_PORT = 7451;
inline constexpr std::string_view DEFAULT_SERVER = "localhost";

// "host" or "host:port", an IPv6 address bare or as "[address]:port": the host's name and port,
// default_port when none is given; false for an empty name or a port that is not 1 to 65535.
bool parse_host_and_port(std::string_view text, std::string& host, uint16_t& port, uint16_t default_port = DEFAULT_PORT);
bool parse_port(std::string_view text, uint16_t& port);
