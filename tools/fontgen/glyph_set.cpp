#include "tools/fontgen/glyph_set.h"

#include <algorithm>
#include <cstdio>

#include "tools/fontgen/drawn_glyphs.h"

namespace {

// Arrows, box drawing, shapes and other symbols live in U+2000..U+2BFF.
constexpr bool is_symbol(char32_t character) { return character >= 0x2000 && character < 0x2C00; }

// A font lets one glyph stand for several characters. For letters of the same shape (Cyrillic А
// shown by Latin A) that is the same picture; for a symbol shown by another symbol (═ by ─, ▲ by ↑)
// it is not, and the font counts as lacking the character.
bool font_has_own_glyph(const PsfFont::Mapping& mapping, char32_t character)
{
    return mapping.own_character == character ||
           (!is_symbol(character) && !is_symbol(mapping.own_character));
}

}   // namespace

bool build_glyph_set(const PsfFont& font, const std::array<char32_t, 256>& characters,
                     const GlyphSet* shorter, GlyphSet& set, std::string& error)
{
    set.height = font.height;
    set.rows.assign(256 * font.height, 0);
    error.clear();
    for (int code = 0; code < 256; ++code) {
        const char32_t character = characters[code];
        uint8_t* rows = &set.rows[code * font.height];
        const auto found = font.characters.find(character);
        if (character == 0) {
            set.sources[code] = GlyphSource::BLANK;
        } else if (found != font.characters.end() && font_has_own_glyph(found->second, character)) {
            const uint8_t* glyph = font.glyph(found->second.glyph);
            std::copy(glyph, glyph + font.height, rows);
            set.sources[code] = GlyphSource::FONT;
        } else if (draw_glyph(character, font.height, rows)) {
            set.sources[code] = GlyphSource::DRAWN;
        } else if (shorter != nullptr && shorter->height <= font.height) {
            const uint8_t* glyph = &shorter->rows[code * shorter->height];
            std::copy(glyph, glyph + shorter->height, rows + (font.height - shorter->height) / 2);
            set.sources[code] = GlyphSource::CENTRED;
        } else {
            char name[32];
            std::snprintf(name, sizeof name, " %d (U+%04X)", code, static_cast<unsigned>(character));
            error += name;
        }
    }
    if (!error.empty()) {
        error = "no glyph for the codes" + error;
        return false;
    }
    return true;
}
