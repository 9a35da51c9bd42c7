/*
 * Loads a console font of either PSF version into one form: a block of glyph rows and a map from
 * character to glyph. read_psf takes the whole file into memory, works out from the header where
 * the glyphs and the Unicode table lie, and hands the table to the reader for that version. Both
 * table readers walk the entries in glyph order and register characters through add_character, so
 * the order of the glyphs decides which one a character gets.
 */
#include "tools/fontgen/psf_font.h"

#include <zlib.h>

#include <algorithm>

namespace {

constexpr uint8_t PSF1_MAGIC[2] = {0x36, 0x04};
constexpr uint8_t PSF1_MODE_512 = 0x01;
// Either bit means that a table follows the glyphs.
constexpr uint8_t PSF1_MODE_HAS_TABLE = 0x02 | 0x04;
constexpr uint16_t PSF1_SEQUENCE_START = 0xFFFE;
constexpr uint16_t PSF1_ENTRY_END = 0xFFFF;

constexpr uint8_t PSF2_MAGIC[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t PSF2_HAS_TABLE = 0x01;
constexpr uint8_t PSF2_SEQUENCE_START = 0xFE;
constexpr uint8_t PSF2_ENTRY_END = 0xFF;

// zlib reads a file that is not gzip'd as it is, so both forms of a console font load alike.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes)
{
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t buffer[16384];
    int count = 0;
    while ((count = gzread(file, buffer, sizeof buffer)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    // gzread gives 0 at the end of the file and -1 on an error, so count tells a complete read
    // from a broken one. gzclose comes first in the test so that the file is closed in both cases.
    return gzclose(file) == Z_OK && count == 0;
}

uint32_t little_endian_32(const uint8_t* p)
{
    // The top byte is cast before the shift because it would otherwise be shifted as a signed int,
    // where 0x80 or more does not fit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Only the first mention of a character counts: a later glyph that also claims it is the font's
// second choice.
void add_character(PsfFont& font, char32_t character, uint32_t glyph, char32_t own_character)
{
    // try_emplace leaves an existing entry alone. own_character is the first character listed for
    // the glyph, which lets a user of the map see when a glyph only stands in for another
    // character.
    font.characters.try_emplace(character, PsfFont::Mapping{glyph, own_character});
}

// One UTF-8 character at p; 0 when the bytes are not well formed.
char32_t decode_utf8(const uint8_t*& p, const uint8_t* end)
{
    // The caller must make sure that p is before end; p is left after the last byte taken. The
    // bytes D0 90 give 0x10 from the lead, then (0x10 << 6) | 0x10 = 0x410.
    const uint8_t lead = *p++;
    int more = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        more = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        value = lead & 0x07;
    } else {
        return 0;
    }
    for (; more > 0; --more) {
        if (p == end || (*p & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (*p++ & 0x3F);
    }
    return value;
}

// The table is a list of 16-bit little-endian values with one entry for each glyph, closed by
// 0xFFFF. After the first 0xFFFE an entry holds only sequences of combined characters, which are
// read past and not registered.
bool read_psf1_table(const std::vector<uint8_t>& bytes, size_t at, PsfFont& font)
{
    for (uint32_t glyph = 0; glyph < font.glyph_count; ++glyph) {
        bool in_sequences = false;
        char32_t own_character = 0;
        for (;;) {
            if (at + 2 > bytes.size()) {
                return false;
            }
            const uint16_t value = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
            at += 2;
            if (value == PSF1_ENTRY_END) {
                break;
            }
            if (value == PSF1_SEQUENCE_START) {
                in_sequences = true;
            } else if (!in_sequences) {
                // For an entry 0x0041 0x0410 both characters map to this glyph, and both record
                // 0x0041 as its own character.
                if (own_character == 0) {
                    own_character = value;
                }
                add_character(font, value, glyph, own_character);
            }
        }
    }
    return true;
}

// Has the same entry layout as the older table, but with characters in UTF-8 and single-byte
// marks.
bool read_psf2_table(const std::vector<uint8_t>& bytes, size_t at, PsfFont& font)
{
    const uint8_t* p = bytes.data() + at;
    const uint8_t* end = bytes.data() + bytes.size();
    for (uint32_t glyph = 0; glyph < font.glyph_count; ++glyph) {
        bool in_sequences = false;
        char32_t own_character = 0;
        for (;;) {
            if (p >= end) {
                return false;
            }
            // The marks 0xFF and 0xFE can be tested before decoding because neither byte ever
            // occurs in UTF-8.
            if (*p == PSF2_ENTRY_END) {
                ++p;
                break;
            }
            if (*p == PSF2_SEQUENCE_START) {
                in_sequences = true;
                ++p;
                continue;
            }
            const char32_t character = decode_utf8(p, end);
            // A zero byte in the table also ends up here, since it decodes to 0 like a malformed
            // character.
            if (character == 0) {
                return false;
            }
            if (!in_sequences) {
                if (own_character == 0) {
                    own_character = character;
                }
                add_character(font, character, glyph, own_character);
            }
        }
    }
    return true;
}

}   // namespace

// The font is cleared once the file has been read, and a later failure can leave it partly filled,
// so it is usable only when this returns true.
bool read_psf(const std::string& path, PsfFont& font, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, bytes)) {
        error = "cannot read " + path;
        return false;
    }
    font = PsfFont{};
    size_t glyphs_at = 0;
    size_t bytes_per_glyph = 0;
    bool has_table = false;
    bool psf1 = false;
    if (bytes.size() >= 4 && bytes[0] == PSF1_MAGIC[0] && bytes[1] == PSF1_MAGIC[1]) {
        psf1 = true;
        font.glyph_count = (bytes[2] & PSF1_MODE_512) ? 512 : 256;
        font.height = bytes[3];
        has_table = (bytes[2] & PSF1_MODE_HAS_TABLE) != 0;
        glyphs_at = 4;
        // Glyphs of this version are 8 pixels wide, so one byte holds a row.
        bytes_per_glyph = font.height;
    } else if (bytes.size() >= 32 && std::equal(PSF2_MAGIC, PSF2_MAGIC + 4, bytes.begin())) {
        const uint32_t header_size = little_endian_32(&bytes[8]);
        const uint32_t flags = little_endian_32(&bytes[12]);
        font.glyph_count = little_endian_32(&bytes[16]);
        bytes_per_glyph = little_endian_32(&bytes[20]);
        font.height = static_cast<int>(little_endian_32(&bytes[24]));
        const uint32_t width = little_endian_32(&bytes[28]);
        // At 8 pixels a row is one byte, so the glyph size must equal the height; the rest of the
        // program relies on that.
        if (width != 8 || bytes_per_glyph != static_cast<size_t>(font.height)) {
            error = path + " is not 8 pixels wide";
            return false;
        }
        has_table = (flags & PSF2_HAS_TABLE) != 0;
        // The header gives its own length, so the glyphs are found even behind a header longer
        // than the 32 bytes read here.
        glyphs_at = header_size;
    } else {
        error = path + " is not a PSF console font";
        return false;
    }
    // An older-format font of 256 glyphs in 14 rows has its table at 4 + 256 * 14 = 3588.
    const size_t table_at = glyphs_at + font.glyph_count * bytes_per_glyph;
    if (font.height <= 0 || table_at > bytes.size()) {
        error = path + " is cut short";
        return false;
    }
    if (!has_table) {
        error = path + " has no Unicode table";
        return false;
    }
    // Only the glyphs are kept, without header or table, so glyph g starts at g * height.
    font.rows.assign(bytes.begin() + glyphs_at, bytes.begin() + table_at);
    if (!(psf1 ? read_psf1_table(bytes, table_at, font) : read_psf2_table(bytes, table_at, font))) {
        error = path + " has a damaged Unicode table";
        return false;
    }
    return true;
}
