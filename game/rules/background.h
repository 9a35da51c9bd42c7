#pragma once

#include <cstdint>

// The PCX byte coding: a byte of RUN_CODE or more repeats the byte after it (its low six bits)
// times, any other byte stands for itself.
inline constexpr uint8_t RUN_CODE = 0xC0;

// fone.dat is read this many bytes at a time, so the whole coded picture is never in memory.
inline constexpr int BACKGROUND_CHUNK = 32000;

// Switches to graphics (a black screen) and decodes the run-length coded background of the named
// file straight onto it. A missing file leaves the screen black; a short one leaves the rest black.
void load_background(const char* file_name);
