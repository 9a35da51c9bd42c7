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

std::vector<bool> read_ini_section(const char* path, std::string_view section, std::span<const IniRow> rows,
                                   std::span<const IniTextRow> text_rows, std::vector<IniTextValue>& text_values,
                                   std::string_view program, std::FILE* complaints)
{
    text_values.assign(text_rows.size(), IniTextValue{});
    return read_ini_section(path, section, rows, program, complaints);
}
