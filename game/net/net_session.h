#pragma once
#include <cstdint>
#include <string>

#include "game/options/options.h"

class Backend;
struct GameState;
struct MatchState;

// One side of a match between two machines, as the command line asked for it.
struct NetworkPlay {
    NetRole role = NetRole::NONE;
    std::string host_name;      // JOIN: where the host is
    uint16_t port = 0;
    std::string bind_address;   // HOST: the one address to listen on; empty for all of the machine's
};

// The whole program as one side of a network match: the connection, the host's files for the
// guest, then start-up and the menu on both machines in lockstep. When the connection cannot be
// made or a fault ends it, one line on the screen says why and the program goes on alone at this
// machine's menu, with this machine's files. Ends, as the program does, with ProgramEnd.
void play_network_game(Backend& backend, const NetworkPlay& play, GameState& gs, MatchState& ms);
