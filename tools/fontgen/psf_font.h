#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// A Linux console font (PSF version 1 or 2, plain or gzip'd) with its Unicode table. Only fonts
// 8 pixels wide are of use to us: one byte a glyph row, bit 7 the leftmost pixel.
struct PsfFont {
    int height = 0;
    uint32_t glyph_count = 0;
    std::vector<uint8_t> rows;   // glyph g at rows[g * height]
    // The Unicode table lists for each glyph the characters it shows, its own character first; the
    // ones after it are characters the font lets the glyph stand in for.
    struct Mapping {
        uint32_t glyph = 0;
        char32_t own_character = 0;
    };
    std::unordered_map<char32_t, Mapping> characters;

    const uint8_t* glyph(uint32_t index) const { return rows.data() + index * height; }
};

// False with a message in error when the file is missing, is no PSF font, has no Unicode table or
// is not 8 pixels wide.
bool read_psf(const std::string& path, PsfFont& font, std::string& error);
