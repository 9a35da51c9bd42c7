#pragma once
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The configuration file beside the data files: one [section] a program, one "name = on" or
// "name = off" line an option. Every option is off until chosen: the program as it always was. The
// file is the players': the programs read it and never rewrite it; only where it is missing is a
// commented one written, with every option in it, off.

inline constexpr const char* INI_FILE_NAME = "pairfall.ini";

// One option: its name in the file, its default, the line that explains it, written above it in
// the file and printed by --help, and what the README's table of the options says of it (Markdown,
// one line; tools/optiontext writes the table; without it the table says the comment).
struct IniRow {
    std::string_view name;
    bool default_on;
    std::string_view comment;
    std::string_view manual = {};
};

// An option whose value is a word, not on or off (the relay server's host:port): written into a
// new file commented out with its example value, so that the file still leaves everything as it
// was; a value longer than max_length is named and passed over.
struct IniTextRow {
    std::string_view name;
    std::string_view example;
    std::string_view comment;
    size_t max_length;
};

// Where an option changes nothing that a recording of the game must play again.
inline constexpr int NOT_RECORDED = -1;

// A row, the field of a program's options record it sets (whose initialiser is the row's default),
// and the option's bit among the options a recording of the game keeps, or NOT_RECORDED.
template <typename Options>
struct IniOption {
    IniRow row;
    bool Options::*field;
    int recording_bit = NOT_RECORDED;
};

// The values one section of the file gives the rows, in their order; a row the section leaves out
// keeps its default. Every line of the section that is not a known name with "on" or "off", and
// every line that is no "name = value" at all, is named on standard error in one line
// ("program: pairfall.ini line N: ...") and passed over. A file that is missing gives the defaults
// without a word; one that cannot be read, or is far too large to be a configuration, gives them
// with one line. The lines go to complaints, standard error but for the fuzz target.
std::vector<bool> read_ini_section(const char* path, std::string_view section, std::span<const IniRow> rows,
                                   std::string_view program, std::FILE* complaints = stderr);
// The same with word rows beside: their values (empty where not given), with the line each came
// from for the caller's own complaint about a value it cannot take.
struct IniTextValue {
    std::string value;
    int line = 0;
};
std::vector<bool> read_ini_section(const char* path, std::string_view section, std::span<const IniRow> rows,
                                   std::span<const IniTextRow> text_rows, std::vector<IniTextValue>& text_values,
                                   std::string_view program, std::FILE* complaints = stderr);
// The word rows as a new file has them: a comment, then the row commented out.
std::string ini_text_rows_text(std::span<const IniTextRow> rows);

// The section as the file is first written: a comment a row, then the row at its default.
std::string ini_section_text(std::string_view section, std::span<const IniRow> rows);
// Writes the text as the file at path unless a file of that name exists, which is never touched,
// however the write ends: the text goes to a temporary file that is then linked under the name.
// False when nothing was written.
bool write_file_if_missing(const char* path, const std::string& text);
// For --help: where the options are read, and a line an option.
std::string ini_help_text(std::string_view section, std::span<const IniRow> rows);

template <typename Options>
std::vector<IniRow> ini_rows(std::span<const IniOption<Options>> table)
{
    std::vector<IniRow> rows;
    for (const IniOption<Options>& option : table) {
        rows.push_back(option.row);
    }
    return rows;
}

template <typename Options>
void set_ini_defaults(std::span<const IniOption<Options>> table, Options& options)
{
    for (const IniOption<Options>& option : table) {
        options.*(option.field) = option.row.default_on;
    }
}

template <typename Options>
void read_ini_options(const char* path, std::string_view section, std::span<const IniOption<Options>> table,
                      std::string_view program, Options& options, std::FILE* complaints = stderr)
{
    const std::vector<bool> values = read_ini_section(path, section, ini_rows(table), program, complaints);
    for (size_t i = 0; i < table.size(); ++i) {
        options.*(table[i].field) = values[i];
    }
}
