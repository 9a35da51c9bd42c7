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
    std::string record_file;    // where the whole run in lockstep is recorded too; empty for nowhere
    // ONLINE, and a JOIN by invite code: the relay server, and the code joined.
    std::string server_name;
    uint16_t server_port = 0;
    bool by_code = false;
    uint64_t code = 0;
    // ONLINE and a JOIN by code: the server rates the match (rated_online.h), this side proving
    // its player's names by the secret in secret_file.
    bool rated = false;
    std::string secret_file;
};

// The whole program as one side of a network match, on a booted machine: the connection, the
// host's files for the guest, then start-up and the menu on both machines in lockstep, recorded
// as a run on one machine is (each match as last-match.pfr in this side's play directory). When the
// connection cannot be made or a fault ends it, one line on the screen says why and the program
// goes on alone at this machine's menu, with this machine's files. The exit status; as the
// program's own run, it leaves the keyboard given back and the text screen shown.
int play_network_game(Backend& backend, const NetworkPlay& play, GameState& gs, MatchState& ms);
int play_network_game(Backend& backend, const NetworkPlay& play);
