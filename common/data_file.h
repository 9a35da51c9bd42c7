#pragma once
#include <cstdio>

// Opens a data file for reading ("rb") or for reading and writing ("r+b") as fopen does, but only
// when it is an ordinary file: a directory, a pipe or a device of that name counts as missing. A
// directory would open for reading, read nothing and report an enormous length; a pipe would block
// the open until something writes into it. errno tells a missing file (ENOENT) from another.
std::FILE* open_data_file(const char* name, const char* mode);
