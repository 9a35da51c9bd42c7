// pairfall.ini in the page: the page writes it into the storage from its switches (page.js), and
// the programs read it as they start, as on the desktop. The desktop reads the file through inih,
// which the browser build does not have; this reader takes the same lines: "[section]",
// "name = on" or "name = off", and comments after ";" or "#". Every other line is named in one
// line and passed over, and a file far too large to be a configuration gives the defaults.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/ini_options.h"

namespace {

constexpr off_t LARGEST_FILE = 64 * 1024;

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void complain(std::FILE* complaints, std::string_view program, const char* path, int line, const std::string& text)
{
    std::fprintf(complaints, "%.*s: %s line %d: %s; passed over\n", int(program.size()), program.data(), path, line,
                 text.c_str());
}

}  // namespace

namespace {

// The on/off rows, and the word rows (the server's address) beside them.
std::vector<bool> read_section(const char* path, std::string_view section, std::span<const IniRow> rows,
                               std::span<const IniTextRow> text_rows, std::vector<IniTextValue>& text_values,
                               std::string_view program, std::FILE* complaints)
{
    text_values.assign(text_rows.size(), IniTextValue{});
    std::vector<bool> values;
    for (const IniRow& row : rows) {
        values.push_back(row.default_on);
    }
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return values;
    }
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > LARGEST_FILE) {
        std::fprintf(complaints, "%.*s: %s is not a configuration file; every option is off\n", int(program.size()),
                     program.data(), path);
        std::fclose(file);
        return values;
    }
    std::string text(size_t(status.st_size), '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);

    std::string current;
    int number = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 1;
        ++number;
        // A line ends at a NUL, as for the desktop's reader, which takes lines as C strings.
        line = line.substr(0, line.find('\0'));
        line = trimmed(line.substr(0, std::min(line.find(';'), line.find('#'))));
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            complain(complaints, program, path, number, "not a [section] or a name = value line");
            continue;
        }
        if (current != section) {
            continue;
        }
        const std::string name(trimmed(line.substr(0, equals)));
        const std::string_view value = trimmed(line.substr(equals + 1));
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const IniRow& r) { return r.name == name; });
        const auto text_row =
            std::find_if(text_rows.begin(), text_rows.end(), [&](const IniTextRow& r) { return r.name == name; });
        if (row == rows.end() && text_row != text_rows.end() && value.size() > text_row->max_length) {
            complain(complaints, program, path, number, name + " is longer than a host and port can be");
        } else if (row == rows.end() && text_row != text_rows.end()) {
            text_values[size_t(text_row - text_rows.begin())] = IniTextValue{std::string(value), number};
        } else if (row == rows.end()) {
            complain(complaints, program, path, number, "no option " + name + " in [" + current + "]");
        } else if (value != "on" && value != "off") {
            complain(complaints, program, path, number, name + " is on or off, not \"" + std::string(value) + "\"");
        } else {
            values[size_t(row - rows.begin())] = value == "on";
        }
    }
    return values;
}

}  // namespace

std::vector<bool> read_ini_section(const char* path, std::string_view section, std::span<const IniRow> rows,
                                   std::string_view program, std::FILE* complaints)
{
    std::vector<IniTextValue> none;
    return read_section(path, section, rows, {}, none, program, complaints);
}

std::vector<bool> read_ini_section(const char* path, std::string_view section, std::span<const IniRow> rows,
                                   std::span<const IniTextRow> text_rows, std::vector<IniTextValue>& text_values,
                                   std::string_view program, std::FILE* complaints)
{
    return read_section(path, section, rows, text_rows, text_values, program, complaints);
}
