#include "game/options/options.h"

#include "common/editor_ini_rows.h"
#include "game/options/game_ini_options.h"

std::span<const IniOption<Options>> game_ini_options() { return GAME_INI_OPTIONS; }

void read_game_ini(Options& options, std::FILE* complaints)
{
    read_ini_options<Options>(INI_FILE_NAME, GAME_INI_SECTION, GAME_INI_OPTIONS, "pairfall", options, complaints);
}

void write_ini_where_missing()
{
    const std::string text = "; Enhancements of pairfall and leveledit, each off until set to on.\n"
                             "; This file is read at start; the programs never change it.\n\n" +
                             ini_section_text(GAME_INI_SECTION, ini_rows<Options>(GAME_INI_OPTIONS)) + "\n" +
                             ini_section_text(EDITOR_INI_SECTION, EDITOR_INI_ROWS);
    write_file_if_missing(INI_FILE_NAME, text);
}

std::string ini_options_help()
{
    return ini_help_text(GAME_INI_SECTION, ini_rows<Options>(GAME_INI_OPTIONS)) +
           ini_help_text(EDITOR_INI_SECTION, EDITOR_INI_ROWS);
}
