/*
 * Ties the names in pairfall.ini to the members of Options through one table. Reading the file,
 * writing a fresh one and printing the help all draw on that table, so a new row reaches all
 * three. The editor's rows join in for the fresh file and the help, while reading here covers the
 * game's section alone.
 */
#include "game/options/options.h"

#include "common/editor_ini_rows.h"

namespace {

// The false in each row agrees with the member's initial value in Options and with the "off until
// set to on" of the file's heading; change them together.
constexpr IniOption<Options> GAME_INI_OPTIONS[] = {
    {{"remember_keys", false,
      "the keys are kept in keys.dat once defined; START GAME plays with them at the next start"},
     &Options::remember_keys},
    {{"key_names", false, "the key definition screen names each chosen key and beeps at a key already taken"},
     &Options::key_names},
    {{"independent_repeat", false, "each player's held key repeats on its own, not only the key pressed last"},
     &Options::independent_repeat},
    {{"pause_label", false, "PAUSE is written in the middle of the screen while the game stands"},
     &Options::pause_label},
    {{"readable_colours", false, "the loser's name on the rating panels and the name box in colours that read well"},
     &Options::readable_colours},
    {{"confirm_close", false, "closing the window during a match asks first (Y or N); at the menu it ends at once"},
     &Options::confirm_close},
    {{"steady_goal_line", false,
      "the goal line shows from the level's first picture and stays whole while a well is counted away"},
     &Options::steady_goal_line},
};

}  // namespace

std::span<const IniOption<Options>> game_ini_options() { return GAME_INI_OPTIONS; }

void read_game_ini(Options& options, std::FILE* complaints)
{
    read_ini_options<Options>(INI_FILE_NAME, GAME_INI_SECTION, GAME_INI_OPTIONS, "pairfall", options, complaints);
}

void write_ini_where_missing()
{
    // The text is composed on each call, before write_file_if_missing gets to decide whether it is
    // needed.
    const std::string text = "; Enhancements of pairfall and leveledit, each off until set to on.\n"
                             "; This file is read at start; the programs never change it.\n\n" +
                             ini_section_text(GAME_INI_SECTION, ini_rows<Options>(GAME_INI_OPTIONS)) + "\n" +
                             ini_section_text(EDITOR_INI_SECTION, EDITOR_INI_ROWS);
    write_file_if_missing(INI_FILE_NAME, text);
}

// Sections come in the same order as in the written file, the game's first.
std::string ini_options_help()
{
    return ini_help_text(GAME_INI_SECTION, ini_rows<Options>(GAME_INI_OPTIONS)) +
           ini_help_text(EDITOR_INI_SECTION, EDITOR_INI_ROWS);
}
