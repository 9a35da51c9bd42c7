#pragma once
#include <cstddef>
#include <cstdint>

// The readers open their files by name in the current directory, so each fuzzing process works in
// a directory of its own (several run side by side), removed with what it holds when the process ends.
void enter_private_directory();
// The input becomes the whole content of the named file there.
void write_file(const char* name, const uint8_t* data, size_t size);
