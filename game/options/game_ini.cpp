/*
 * Carries the game's options between the ini file and Options, writes a starting file where there
 * is none, and words the same rows for --help. The switches come from GAME_INI_OPTIONS and the
 * text line from GAME_INI_TEXTS, so reading, writing and help follow the same two tables.
 */
#include "game/options/options.h"

#include "common/editor_ini_rows.h"
#include "game/options/game_ini_options.h"
#include "game/options/net_address.h"

namespace {

// The words of the section beside its switches. A host name is at most 253 characters, and a port
// follows it.
constexpr IniTextRow GAME_INI_TEXTS[] = {
    {"server", "localhost:7451", "the relay server of --online and --join +CODE, as host or host:port (port 7451)", 260},
};

}  // namespace

std::span<const IniOption<Options>> game_ini_options() { return GAME_INI_OPTIONS; }

void read_game_ini(Options& options, std::FILE* complaints)
{
    std::vector<IniTextValue> texts;
    // Both results are used by position: values runs in the order of GAME_INI_OPTIONS, and texts
    // in that of GAME_INI_TEXTS, so a row put before server there would need texts[0] changed too.
    const std::vector<bool> values = read_ini_section(INI_FILE_NAME, GAME_INI_SECTION, ini_rows<Options>(GAME_INI_OPTIONS),
                                                      GAME_INI_TEXTS, texts, "pairfall", complaints);
    for (size_t i = 0; i < std::size(GAME_INI_OPTIONS); ++i) {
        options.*(GAME_INI_OPTIONS[i].field) = values[i];
    }
    const IniTextValue& server = texts[0];
    // An empty value leaves ini_server untouched. "myhost" takes port 7451, and "myhost:9000"
    // keeps 9000.
    if (!server.value.empty() &&
        !parse_host_and_port(server.value, options.ini_server, options.ini_server_port, DEFAULT_SERVER_PORT)) {
        std::fprintf(complaints, "pairfall: %s line %d: server is host or host:port, not \"%s\"; passed over\n",
                     INI_FILE_NAME, server.line, server.value.c_str());
        options.ini_server.clear();
    }
}

void write_ini_where_missing()
{
    // The text rows must directly follow the game's section, before the editor's heading, since an
    // ini line belongs to the section above it.
    const std::string text = "; Enhancements of pairfall and leveledit, each off until set to on.\n"
                             "; This file is read at start; the programs never change it.\n\n" +
                             ini_section_text(GAME_INI_SECTION, ini_rows<Options>(GAME_INI_OPTIONS)) +
                             ini_text_rows_text(GAME_INI_TEXTS) + "\n" +
                             ini_section_text(EDITOR_INI_SECTION, EDITOR_INI_ROWS);
    write_file_if_missing(INI_FILE_NAME, text);
}

std::string ini_options_help()
{
    std::string words;
    for (const IniTextRow& row : GAME_INI_TEXTS) {
        words += "  " + std::string(row.name) + " = " + std::string(row.example) + "  " + std::string(row.comment) +
                 " (a line of its own, given only where wanted)\n";
    }
    return ini_help_text(GAME_INI_SECTION, ini_rows<Options>(GAME_INI_OPTIONS)) + words +
           ini_help_text(EDITOR_INI_SECTION, EDITOR_INI_ROWS);
}
