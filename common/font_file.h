#pragma once
#include <array>
#include <cstdint>

#include "common/glyph_text.h"

// Both programs' start-up: font.dat from the current directory into the glyph buffer, in one raw
// read. When it cannot be opened, says so in the one line both programs print and returns false.
// A short font.dat leaves the rest of the glyphs as they were; nothing is reported.
bool load_font_file(std::array<uint8_t, FONT_FILE_SIZE>& glyphs);
