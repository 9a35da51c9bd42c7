#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "common/command_line.h"
#include "game/net/relay_messages.h"

// What pairfall-server was asked for on its command line.
struct ServerOptions {
    uint16_t port = RELAY_PORT;   // UDP for the window, TCP for the page
    std::string bind_address;     // empty for every address of the machine
    std::string certificate;      // with key: the page's WebSocket over TLS
    std::string key;
    size_t max_clients = 12000;
    size_t max_per_address = 32;
    uint64_t max_rate = 120;      // messages a second from one player
    uint64_t least_watch_delay_s = 2;
    // Codes shared with other server processes through this Redis (empty for none), and the
    // address they send players to for the matches carried here.
    std::string redis;
    std::string public_address;
    bool share_port = false;      // other processes of this user may serve the port too
    // Rated matches: the rating list's store (an SQLite file, or postgresql://...), empty for no
    // rated play; the game's read-only data files the checker replays with, empty for the
    // installed ones.
    std::string database;
    std::string game_data;
};

// The address other servers send players to: --public-address, or else the bound address and port.
std::string public_address_of(const ServerOptions& chosen);

std::span<const Flag<ServerOptions>> server_flags();
// Flags that only go together (--certificate without --key): one line on why, or empty.
std::string server_options_conflict(const ServerOptions& chosen);
