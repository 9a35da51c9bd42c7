#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "common/command_line.h"

// One side of a match between two machines, or none.
enum class NetRole : uint8_t { NONE, HOST, JOIN };

// What the player chose beyond the game as it always was: filled once at start from the command
// line, then only read. Every default is the game as it always was.
struct Options {
    NetRole net_role = NetRole::NONE;
    std::string net_host;    // JOIN: the host's name or address
    uint16_t net_port = 0;   // HOST: the port to listen on; JOIN: the host's port
};

// The game's command line: one row a flag.
std::span<const Flag<Options>> game_flags();

// The options in force: main sets them once before the menu; the tests set what a case needs.
const Options& options();
void set_options(const Options& chosen);
