#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "common/command_line.h"

// The wells the computer plays: none by default, as the game always was.
enum class ComputerSide : uint8_t { NONE = 0, LEFT = 1, RIGHT = 2, BOTH = 3 };
inline constexpr int WEAKEST_STRENGTH = 1;
inline constexpr int STRONGEST_STRENGTH = 5;

// What the player chose beyond the game as it always was: filled once at start from the command
// line, then only read. Every default is the game as it always was.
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
};

inline constexpr int MAX_REPLAY_SPEED = 1024;

// Whether the computer plays the well of player 0 (left) or 1 (right).
constexpr bool computer_plays(const Options& options, int player)
{
    return (static_cast<int>(options.computer) & (1 << player)) != 0;
}

// The options that change how a run plays, as a recording keeps them: bits 0-1 the computer's
// wells, bits 2-4 its strength and bit 5 --rated, all 0 without the computer. A replay plays with
// the options of its recording.
inline constexpr uint32_t KNOWN_PLAY_OPTIONS = 0x3F;
uint32_t play_options_of(const Options& chosen);
// False for bits no run of this program writes; chosen is then unchanged.
bool take_play_options(Options& chosen, uint32_t bits);

// The game's command line: one row a flag.
std::span<const Flag<Options>> game_flags();
// The flags that only go with others (--verify without --replay): one line on why, or empty.
std::string options_conflict(const Options& chosen);

// The options in force: main sets them once before the menu; the tests set what a case needs.
const Options& options();
void set_options(const Options& chosen);
