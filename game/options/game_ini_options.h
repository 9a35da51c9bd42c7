#pragma once
#include "game/options/options.h"

// The game's section of pairfall.ini, one row an option, and everything said of an option is said
// here: its name in the file, its default, the comment written above it in the file (which --help
// prints too), the README's sentence, and its bit in a recording, or NOT_RECORDED for an option
// that changes nothing a replay shows. The file's reader and writer, --help, the options a
// recording keeps (game/replay/play_options.cpp), those a match between two machines plays with,
// and the README's table of the options are all made from these rows.
//
// A new option is a bool of Options, its initialiser the default, and one row here: at the end,
// with the next free bit (7, then 14 and up) if it changes what is played or shown (a bit, once in
// a release, is never moved or given to another option: the recordings made keep their options at
// these bits). Then "cmake --build build --target options_text" writes the README's table again; a test
// holds the README to these rows.
inline constexpr IniOption<Options> GAME_INI_OPTIONS[] = {
    {{"remember_keys", false, "the keys are kept in keys.dat once defined; START GAME plays with them at the next start",
      "The keys are kept in `keys.dat` once defined, and START GAME goes straight to the match at the next start; "
      "a `keys.dat` that is not ten different keys is passed over."},
     &Options::remember_keys, 0},
    {{"key_names", false, "the key definition screen names each chosen key and beeps at a key already taken",
      "The key definition screen names each chosen key beside its row and beeps at a key already taken."},
     &Options::key_names, 1},
    {{"independent_repeat", false, "each player's held key repeats on its own, not only the key pressed last",
      "Each player's held key repeats on its own (on a PC keyboard only the key pressed last does)."},
     &Options::independent_repeat, 2},
    {{"pause_label", false, "PAUSE is written in the middle of the screen while the game stands",
      "PAUSE is written in the middle of the screen while the game stands."},
     &Options::pause_label, 3},
    {{"readable_colours", false, "the loser's name on the rating panels and the name box in colours that read well",
      "The loser's name on the rating panels white instead of dark blue, the name entry box white on magenta."},
     &Options::readable_colours, 4},
    {{"confirm_close", false, "closing the window during a match asks first (Y or N); at the menu it ends at once",
      "Closing the window during a match asks CLOSE THE GAME? Y/N once the pieces fall (after the last level's "
      "counting it ends); N goes on. At the menu it ends at once."},
     &Options::confirm_close, 5},
    {{"steady_goal_line", false,
      "the goal line shows from the level's first picture and stays whole while a well is counted away",
      "The goal line shows from the level's first picture, and stays whole while a well is counted away."},
     &Options::steady_goal_line, 6},
};

// Bits 8 to 13 of a recording's options are the computer's sitting (game/replay/play_options.cpp).
inline constexpr uint32_t RECORDED_COMPUTER_BITS = 0x3F00;

// Each row's default is its field's initialiser: a test holds the two together, since a record
// with strings in it is no constant to every compiler.
constexpr bool recording_bits_sound()
{
    uint32_t bits_taken = 0;
    for (const IniOption<Options>& option : GAME_INI_OPTIONS) {
        if (option.recording_bit == NOT_RECORDED) {
            continue;
        }
        if (option.recording_bit < 0 || option.recording_bit > 31 ||
            ((bits_taken | RECORDED_COMPUTER_BITS) >> option.recording_bit & 1) != 0) {
            return false;
        }
        bits_taken |= 1u << option.recording_bit;
    }
    return true;
}
static_assert(recording_bits_sound(), "each recorded row has a bit of its own, none of the computer's");
