/*
 * Turns option rows into the text of a new configuration file and into the --help listing, so both
 * take names and comments from the same table. The text builders only return strings, and their
 * order in the file is up to the caller. write_file_if_missing alone touches the disk, and an
 * existing file wins at each of its steps.
 */
#include "common/ini_options.h"

#include <unistd.h>

#include <sys/stat.h>

std::string ini_section_text(std::string_view section, std::span<const IniRow> rows)
{
    std::string text = "[" + std::string(section) + "]\n";
    for (const IniRow& row : rows) {
        text += "; " + std::string(row.comment) + "\n";
        text += std::string(row.name) + " = " + (row.default_on ? "on" : "off") + "\n";
    }
    return text;
}

std::string ini_text_rows_text(std::span<const IniTextRow> rows)
{
    std::string text;
    for (const IniTextRow& row : rows) {
        text += "; " + std::string(row.comment) + "\n";
        text += "; " + std::string(row.name) + " = " + std::string(row.example) + "\n";
    }
    return text;
}

bool write_file_if_missing(const char* path, const std::string& text)
{
    if (access(path, F_OK) == 0) {
        return false;
    }
    // The temporary file lies beside path because link works only within one file system.
    std::string temporary = std::string(path) + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    // mkstemp makes the file for its owner alone; a configuration is read by all.
    bool written = fchmod(fd, 0644) == 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
    // close stands first in the condition, so the descriptor is released even after a failed
    // write.
    written = close(fd) == 0 && written;
    // link, unlike rename, refuses a name that exists: a file made meanwhile is kept too.
    written = written && link(temporary.c_str(), path) == 0;
    unlink(temporary.c_str());
    return written;
}

std::string ini_help_text(std::string_view section, std::span<const IniRow> rows)
{
    size_t width = 0;
    for (const IniRow& row : rows) {
        width = std::max(width, row.name.size());
    }
    std::string text = "\nOptions of " + std::string(INI_FILE_NAME) + ", section [" + std::string(section) +
                       "] (name = on or off; all off unless chosen):\n";
    for (const IniRow& row : rows) {
        // With a longest name of 8, a name of 5 gets 8 - 5 + 2 = 5 spaces, and the comments line
        // up.
        text += "  " + std::string(row.name) + std::string(width - row.name.size() + 2, ' ') +
                std::string(row.comment) + "\n";
    }
    return text;
}
