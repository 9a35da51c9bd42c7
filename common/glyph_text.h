#pragma once
#include <cstdint>

// font.dat: 256 glyphs of 14 rows (bit 7 the leftmost pixel), then 4096 bytes never drawn.
inline constexpr int GLYPH_HEIGHT = 14;
inline constexpr int FONT_FILE_SIZE = 7680;

// Draws a NUL-terminated text in the glyphs of a loaded font.dat, character i at offset + i, in the
// planes of colour; with clear non-zero each character cell is blackened first.
void draw_text(const uint8_t* glyphs, const char* text, int32_t offset, uint8_t colour, uint8_t clear);
