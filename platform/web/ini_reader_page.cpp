// The page reads no pairfall.ini: a player in a browser has no file of his own to edit there (the
// page offers the players' rating and level files only), so every option stays as the game always
// was. Standing in for common/ini_reader.cpp, which reads the file through inih, a library the
// browser build does not have.
#include "common/ini_options.h"

std::vector<bool> read_ini_section(const char*, std::string_view, std::span<const IniRow> rows, std::string_view,
                                   std::FILE*)
{
    std::vector<bool> values;
    for (const IniRow& row : rows) {
        values.push_back(row.default_on);
    }
    return values;
}
