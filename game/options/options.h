#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "common/command_line.h"
#include "common/ini_options.h"

// The wells the computer plays: none by default, as the game always was.
enum class ComputerSide : uint8_t { NONE = 0, LEFT = 1, RIGHT = 2, BOTH = 3 };
inline constexpr int WEAKEST_STRENGTH = 1;
inline constexpr int STRONGEST_STRENGTH = 5;

// One side of a match between two machines, or none.
// HOST and JOIN meet directly (HOST:PORT); ONLINE opens a match on a relay server and JOIN with a
// code joins one there; WATCH follows one there by its code, a delay behind the players.
enum class NetRole : uint8_t { NONE, HOST, JOIN, ONLINE, WATCH };

// What the player chose beyond the game as it always was: filled once at start from the command
// line and pairfall.ini, then only read. Every default is the game as it always was.
struct Options {
    ComputerSide computer = ComputerSide::NONE;
    int strength = 3;            // of the computer, WEAKEST_STRENGTH .. STRONGEST_STRENGTH
    bool rated_against_computer = false;   // a match against the computer goes into the rating list
    // An installed game plays in the player's data directory; --here keeps it in the current one.
    bool here = false;
    // A recording of the whole run is written here as the program ends.
    std::string record_file;
    // A recording played back instead of the keyboard; with verify, on no window and as fast as
    // the machine allows, the level ends checked.
    std::string replay_file;
    bool verify = false;
    int speed = 1;   // times real time, in the window
    bool force = false;   // replay even with play directory files the recording was not made with
    NetRole net_role = NetRole::NONE;
    std::string net_host;    // JOIN: the host's name or address
    uint16_t net_port = 0;   // HOST: the port to listen on; JOIN: the host's port
    // ONLINE, and JOIN by an invite code (net_by_code): the relay server and the code.
    bool net_by_code = false;
    uint64_t net_code = 0;
    std::string net_server;   // empty for the one of pairfall.ini, or DEFAULT_SERVER
    uint16_t net_server_port = 0;
    std::string ini_server;   // pairfall.ini's server line; empty where it has none
    uint16_t ini_server_port = 0;
    bool watch_given = false;     // --watch, which goes with no other role
    uint16_t watch_delay_s = 5;   // WATCH: how far behind the players, at least the server's least
    bool watch_delay_given = false;
    // The options of pairfall.ini.
    bool remember_keys = false;
    bool key_names = false;
    bool independent_repeat = false;
    bool pause_label = false;
    bool readable_colours = false;
    bool confirm_close = false;
    bool steady_goal_line = false;
};

inline constexpr int MAX_REPLAY_SPEED = 1024;
inline constexpr unsigned MAX_WATCH_DELAY_SECONDS = 600;

// Whether the computer plays the well of player 0 (left) or 1 (right).
constexpr bool computer_plays(const Options& options, int player)
{
    return (static_cast<int>(options.computer) & (1 << player)) != 0;
}

// The game's command line: one row a flag.
std::span<const Flag<Options>> game_flags();
// The flags that only go with others (--verify without --replay): one line on why, or empty.
std::string options_conflict(const Options& chosen);
// The game's section of pairfall.ini: one row an option.
std::span<const IniOption<Options>> game_ini_options();
inline constexpr std::string_view GAME_INI_SECTION = "pairfall";

// The options of the file in the current directory over their defaults.
void read_game_ini(Options& options, std::FILE* complaints = stderr);
// pairfall.ini with every option of both programs, commented and off, where it is missing.
void write_ini_where_missing();
// The options of both sections, for --help.
std::string ini_options_help();

// The options in force: main sets them once before the menu; the tests set what a case needs.
const Options& options();
void set_options(const Options& chosen);
