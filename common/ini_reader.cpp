#include "common/ini_options.h"

#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Far more than every option with its comment; anything larger is no configuration of ours.
constexpr off_t LARGEST_FILE = 64 * 1024;

struct Reading {
    std::string_view section;
    std::span<const IniRow> rows;
    std::vector<bool>& values;
    std::span<const IniTextRow> text_rows;
    std::vector<IniTextValue>& text_values;
    std::string_view program;
    const char* path;
    std::FILE* complaints;
    std::FILE* file;
    int line = 0;   // counted by the reader, so that the handler knows which line it is given
};

constexpr const char* TOO_LONG = "longer than a line of ours can be";

void complain(const Reading& reading, int line, const std::string& text)
{
    std::fprintf(reading.complaints, "%.*s: %s line %d: %s; passed over\n", int(reading.program.size()),
                 reading.program.data(), reading.path, line, text.c_str());
}

// inih reads a line at a time through this, as through fgets, and counts every piece it is given
// as a line. A line longer than its buffer would come in pieces, and every later line would be
// named by a wrong number: such a line is named here, read to its end and given as an empty one.
char* read_line(char* buffer, int size, void* stream)
{
    auto& reading = *static_cast<Reading*>(stream);
    char* got = std::fgets(buffer, size, reading.file);
    if (got == nullptr) {
        return nullptr;
    }
    ++reading.line;
    const size_t length = std::strlen(buffer);
    if (length + 1 == static_cast<size_t>(size) && buffer[length - 1] != '\n') {
        int c = std::fgetc(reading.file);
        if (c != EOF && c != '\n') {
            while (c != EOF && c != '\n') {
                c = std::fgetc(reading.file);
            }
            complain(reading, reading.line, TOO_LONG);
            buffer[0] = '\0';
        }
    }
    return got;
}

// The file, if it is an ordinary one; nullptr when it is missing (nothing at all of that name,
// missing is told), or with its reason in one line when it is there but no file to read. The open
// does not wait for a pipe's writer, and a link that leads nowhere or in a circle is no file either.
std::FILE* open_ini_file(const char* path, std::string_view program, std::FILE* complaints)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 && errno == ENOENT && ::lstat(path, &status) != 0) {
        return nullptr;
    }
    const bool ordinary = fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= LARGEST_FILE;
    std::FILE* file = nullptr;
    if (ordinary) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        file = ::fdopen(fd, "r");
    }
    if (file == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        std::fprintf(complaints, "%.*s: %s is not a configuration file; every option is off\n", int(program.size()),
                     program.data(), path);
    }
    return file;
}

int take_line(void* user, const char* section, const char* name, const char* value)
{
    auto& reading = *static_cast<Reading*>(user);
    if (reading.section != section) {
        return 1;
    }
    const auto text_row = std::find_if(reading.text_rows.begin(), reading.text_rows.end(),
                                       [name](const IniTextRow& candidate) { return candidate.name == name; });
    if (text_row != reading.text_rows.end()) {
        const std::string_view text = value;
        if (text.size() > text_row->max_length) {
            complain(reading, reading.line, std::string(name) + " is longer than a host and port can be");
        } else {
            reading.text_values[size_t(text_row - reading.text_rows.begin())] = {std::string(text), reading.line};
        }
        return 1;
    }
    const auto row = std::find_if(reading.rows.begin(), reading.rows.end(),
                                  [name](const IniRow& candidate) { return candidate.name == name; });
    if (row == reading.rows.end()) {
        complain(reading, reading.line, "no option " + std::string(name) + " in [" + std::string(section) + "]");
        return 1;
    }
    const std::string_view text = value;
    if (text != "on" && text != "off") {
        complain(reading, reading.line, std::string(name) + " is on or off, not \"" + std::string(text) + "\"");
        return 1;
    }
    reading.values[size_t(row - reading.rows.begin())] = text == "on";
    return 1;
}

}  // namespace

std::vector<bool> read_ini_section(const char* path, std::string_view section, std::span<const IniRow> rows,
                                   std::string_view program, std::FILE* complaints)
{
    std::vector<IniTextValue> none;
    return read_ini_section(path, section, rows, {}, none, program, complaints);
}

std::vector<bool> read_ini_section(const char* path, std::string_view section, std::span<const IniRow> rows,
                                   std::span<const IniTextRow> text_rows, std::vector<IniTextValue>& text_values,
                                   std::string_view program, std::FILE* complaints)
{
    text_values.assign(text_rows.size(), IniTextValue{});
    std::vector<bool> values;
    for (const IniRow& row : rows) {
        values.push_back(row.default_on);
    }
    std::FILE* file = open_ini_file(path, program, complaints);
    if (file == nullptr) {
        return values;
    }
    Reading reading{section, rows, values, text_rows, text_values, program, path, complaints, file};
    // inih goes on after a line it cannot read and names the first such line only.
    const int first_bad_line = ini_parse_stream(read_line, &reading, take_line, &reading);
    std::fclose(file);
    if (first_bad_line > 0) {
        complain(reading, first_bad_line, "not a [section] or a name = value line");
    }
    return values;
}
