#pragma once
#include <span>
#include <string>

#include "common/command_line.h"

// What the player chose beyond the game as it always was: filled once at start from the command
// line, then only read. Every default is the game as it always was.
struct Options {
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
};

inline constexpr int MAX_REPLAY_SPEED = 1024;

// The game's command line: one row a flag.
std::span<const Flag<Options>> game_flags();
// The flags that only go with others (--verify without --replay): one line on why, or empty.
std::string options_conflict(const Options& chosen);

// The options in force: main sets them once before the menu; the tests set what a case needs.
const Options& options();
void set_options(const Options& chosen);
