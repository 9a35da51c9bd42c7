#pragma once
#include <span>

#include "common/command_line.h"

// What the player chose beyond the game as it always was: filled once at start from the command
// line, then only read. Every default is the game as it always was.
struct Options {
    // An installed game plays in the player's data directory; --here keeps it in the current one.
    bool here = false;
};

// The game's command line: one row a flag.
std::span<const Flag<Options>> game_flags();

// The options in force: main sets them once before the menu; the tests set what a case needs.
const Options& options();
void set_options(const Options& chosen);
