#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Opens a data file for reading ("rb") or for reading and writing ("r+b") as fopen does, but only
// when it is an ordinary file: a directory, a pipe or a device of that name counts as missing. A
// directory would open for reading, read nothing and report an enormous length; a pipe would block
// the open until something writes into it. errno tells a missing file (ENOENT) from another.
std::FILE* open_data_file(const char* name, const char* mode);

// The whole of an ordinary data file (opened as open_data_file opens it) of at most max_bytes.
// Nothing when there is none, when it is larger (errno EFBIG, also for one that grows past the
// bound while it is read) or when reading fails; errno tells which.
std::optional<std::vector<uint8_t>> read_data_file(const char* name, size_t max_bytes);

// "Can't open file NAME" on standard output, the line a program prints when a data file it needs
// cannot be opened and it ends before it draws anything. The line is kept for main: where the
// program was started from a desktop entry nobody reads standard output, and main shows it again.
void say_cannot_open(const char* name);
// The line say_cannot_open printed last; empty while it printed none.
const std::string& cannot_open_line();
// The status of a program that could not start for want of a data file.
inline constexpr int CANNOT_START_STATUS = 1;
