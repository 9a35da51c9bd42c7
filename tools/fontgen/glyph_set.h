#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/fontgen/psf_font.h"

// Where the glyph of one code came from.
enum class GlyphSource : uint8_t {
    BLANK,      // code 0, which the display shows as nothing
    FONT,       // the console font's own glyph for the character
    DRAWN,      // our drawing (drawn_glyphs.h)
    CENTRED,    // the glyph of the shorter set, centred in the taller cell
};

// The 256 glyphs of code page 866 in the height of one console font, one byte a row.
struct GlyphSet {
    int height = 0;
    std::vector<uint8_t> rows;   // code c at rows[c * height]
    std::array<GlyphSource, 256> sources{};
};

// Takes each code's character from the font when the font has a glyph of its own for it, else from
// our drawings, else (when shorter is given) from the shorter set; false with the codes and
// characters named in error when a code finds no glyph at all.
bool build_glyph_set(const PsfFont& font, const std::array<char32_t, 256>& characters,
                     const GlyphSet* shorter, GlyphSet& set, std::string& error);
