/*
 * Builds small PSF1 and PSF2 fonts in memory, writes them to a temporary directory, plain or
 * gzipped, and checks what read_psf makes of them. Both builders take their bitmaps from
 * fixture_glyphs and their characters from TABLE, so one list of expectations serves both formats.
 * The later tests pass the font on to build_glyph_set and check, for chosen character codes, where
 * the glyph came from and what its rows hold. Rows carry the glyph number, which makes a wrong
 * lookup visible as a wrong byte.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/fontgen/glyph_set.h"
#include "tools/fontgen/psf_font.h"

namespace {

// Fixture rows take one byte each, so this is also the number of bytes per glyph.
constexpr int HEIGHT = 14;

// Glyph g of the fixture fonts has every row g, so a glyph is known by its rows.
std::vector<uint8_t> fixture_glyphs(int count)
{
    // The cast wraps above 255: glyph 256 gets rows of 0 and glyph 299 rows of 43, so rows
    // identify a glyph only among the first 256.
    std::vector<uint8_t> rows;
    for (int glyph = 0; glyph < count; ++glyph) {
        rows.insert(rows.end(), HEIGHT, static_cast<uint8_t>(glyph));
    }
    return rows;
}

// Low byte first, as PSF1's table stores its characters: А, 0x0410, becomes 10 04.
void append_utf16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// Low byte first, as in the PSF2 header: 300, or 0x12C, becomes 2C 01 00 00.
void append_32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// The fixtures' Unicode table: glyph 1 is A and stands in for Cyrillic А; glyph 2 is ─ and stands
// in for ═; glyph 3 is Б, followed by a combining sequence that must not count as a character.
struct TableEntry {
    // The order matters: the tests expect the first character to be the glyph's own_character and
    // the second to be one it stands in for.
    std::vector<char32_t> characters;
    bool with_sequence;
};
// The index is the glyph number. Glyph 0 has no characters, and so have the glyphs past the end of
// this list.
const std::vector<TableEntry> TABLE = {
    {{}, false}, {{U'A', U'А'}, false}, {{U'─', U'═'}, false}, {{U'Б'}, true},
};
// Latin B is in no entry of TABLE, so finding it in a font that was read means the sequence was
// taken for single characters.
constexpr char32_t SEQUENCE[] = {U'B', 0x0301};

// Handles characters up to U+FFFF, which covers the fixtures. А (0x410) takes two bytes, D0 90; ─
// (0x2500) takes three, E2 94 80.
std::string utf8(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// Lays out a 4-byte header (two magic bytes, the mode, the glyph height), 256 bitmaps of 14 bytes,
// and then the table if wanted. Mode bit 0x02 announces the table, so the flag and the data have
// to change together.
std::vector<uint8_t> psf1_font(bool with_table)
{
    std::vector<uint8_t> bytes = {0x36, 0x04, static_cast<uint8_t>(with_table ? 0x02 : 0x00), HEIGHT};
    const std::vector<uint8_t> glyphs = fixture_glyphs(256);
    bytes.insert(bytes.end(), glyphs.begin(), glyphs.end());
    for (int glyph = 0; with_table && glyph < 256; ++glyph) {
        if (glyph < static_cast<int>(TABLE.size())) {
            for (char32_t c : TABLE[glyph].characters) {
                append_utf16(bytes, static_cast<uint16_t>(c));
            }
            if (TABLE[glyph].with_sequence) {
                // In a PSF1 table 0xFFFE opens a combining sequence and 0xFFFF closes the glyph's
                // entry. Single characters must come before the sequence, since what follows
                // 0xFFFE belongs to it.
                append_utf16(bytes, 0xFFFE);
                for (char32_t c : SEQUENCE) {
                    append_utf16(bytes, static_cast<uint16_t>(c));
                }
            }
        }
        // Written for glyphs without characters too, because a reader counts these marks to know
        // which glyph an entry belongs to.
        append_utf16(bytes, 0xFFFF);
    }
    return bytes;
}

// The width goes into the header only; the bitmaps stay at one byte per row. A width of 9 would
// need two bytes per row and serves as the unusable font.
std::vector<uint8_t> psf2_font(int width)
{
    constexpr uint32_t GLYPHS = 300;   // PSF2 counts its glyphs freely
    std::vector<uint8_t> bytes = {0x72, 0xB5, 0x4A, 0x86};
    // In order: version, header size, flags (1 for a Unicode table), glyph count, bytes per glyph,
    // height, width. With the magic these make 4 + 7 * 4 = 32 bytes, the header size given here.
    for (uint32_t field : {0u, 32u, 1u, GLYPHS, uint32_t{HEIGHT}, uint32_t{HEIGHT}, uint32_t(width)}) {
        append_32(bytes, field);
    }
    const std::vector<uint8_t> glyphs = fixture_glyphs(GLYPHS);
    bytes.insert(bytes.end(), glyphs.begin(), glyphs.end());
    for (uint32_t glyph = 0; glyph < GLYPHS; ++glyph) {
        std::string entry;
        if (glyph < TABLE.size()) {
            for (char32_t c : TABLE[glyph].characters) {
                entry += utf8(c);
            }
            if (TABLE[glyph].with_sequence) {
                // PSF2 marks a sequence with 0xFE and an entry's end with 0xFF, two bytes that
                // never occur in UTF-8.
                entry += '\xFE';
                for (char32_t c : SEQUENCE) {
                    entry += utf8(c);
                }
            }
        }
        entry += '\xFF';
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    return bytes;
}

class PsfFontTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes, bool gzipped)
    {
        const std::string path = (dir_ / name).string();
        if (gzipped) {
            gzFile file = gzopen(path.c_str(), "wb");
            gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
            gzclose(file);
        } else {
            FILE* file = std::fopen(path.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }
    void SetUp() override { std::filesystem::create_directories(dir_); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                                 ("psf_font_test_" + std::to_string(::getpid()));
};

TEST_F(PsfFontTest, ReadsBothVersionsWithTheirUnicodeTables)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool gzipped;
        uint32_t glyph_count;
    };
    const Case cases[] = {
        {"v1.psf.gz", psf1_font(true), true, 256},
        {"v1.psf", psf1_font(true), false, 256},
        {"v2.psf.gz", psf2_font(8), true, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PsfFont font{};
        std::string error;
        ASSERT_TRUE(read_psf(write(c.name, c.bytes, c.gzipped), font, error)) << error;
        EXPECT_EQ(font.height, HEIGHT);
        EXPECT_EQ(font.glyph_count, c.glyph_count);
        // The last row of glyph 255 is right only if the header size and the bytes per glyph were
        // both applied correctly.
        EXPECT_EQ(font.glyph(255)[HEIGHT - 1], 255);
        struct Expected {
            char32_t character;
            uint32_t glyph;
            char32_t own_character;
        };
        for (const Expected& e : {Expected{U'A', 1, U'A'}, Expected{U'А', 1, U'A'},
                                  Expected{U'═', 2, U'─'}, Expected{U'Б', 3, U'Б'}}) {
            const auto found = font.characters.find(e.character);
            ASSERT_NE(found, font.characters.end());
            EXPECT_EQ(found->second.glyph, e.glyph);
            EXPECT_EQ(found->second.own_character, e.own_character);
        }
        EXPECT_EQ(font.characters.count(U'B'), 0u) << "a combining sequence is no character";
        // A and А, ─ and ═, and Б: five keys for three glyphs.
        EXPECT_EQ(font.characters.size(), 5u);
    }
}

TEST_F(PsfFontTest, RefusesWhatIsNoUsableFont)
{
    std::vector<uint8_t> cut = psf1_font(true);
    // Ends inside the bitmaps: 996 bytes remain after the header, enough for 71 whole glyphs of
    // the 256.
    cut.resize(1000);
    const std::string paths[] = {
        (dir_ / "missing.psf.gz").string(),
        write("text.psf", {'h', 'e', 'l', 'l', 'o'}, false),
        write("no_table.psf.gz", psf1_font(false), true),
        write("wide.psf.gz", psf2_font(9), true),
        write("cut.psf.gz", cut, true),
    };
    for (const std::string& path : paths) {
        PsfFont font{};
        std::string error;
        EXPECT_FALSE(read_psf(path, font, error)) << path;
        // The message must contain the path, whatever the reason for refusing.
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

TEST_F(PsfFontTest, GlyphSetTakesLettersThatStandInButDrawsSymbolsThatDo)
{
    PsfFont font{};
    std::string error;
    ASSERT_TRUE(read_psf(write("v1.psf.gz", psf1_font(true), true), font, error)) << error;
    // All zeros at first, and code 0 stays so: a character of 0 is expected to give a BLANK glyph.
    std::array<char32_t, 256> characters{};
    characters[1] = U'A';
    characters[2] = U'А';
    characters[3] = U'─';
    characters[4] = U'═';
    characters[5] = U'Б';
    characters[6] = U'▓';
    // Fills the remaining codes with a character the font has, so that only the codes above are
    // under test.
    for (int code = 7; code < 256; ++code) {
        characters[code] = U'A';
    }

    GlyphSet set{};
    ASSERT_TRUE(build_glyph_set(font, characters, nullptr, set, error)) << error;
    struct Expected {
        int code;
        GlyphSource source;
        uint8_t first_row;
    };
    // А takes the rows of A's glyph, but ═ is drawn although the font maps it to glyph 2, whose
    // first row would be 2. ▓ is not in the font at all and is drawn as well.
    for (const Expected& e : {Expected{0, GlyphSource::BLANK, 0}, Expected{1, GlyphSource::FONT, 1},
                              Expected{2, GlyphSource::FONT, 1}, Expected{3, GlyphSource::FONT, 2},
                              Expected{4, GlyphSource::DRAWN, 0}, Expected{5, GlyphSource::FONT, 3},
                              Expected{6, GlyphSource::DRAWN, 0xDD}}) {
        EXPECT_EQ(set.sources[e.code], e.source) << e.code;
        EXPECT_EQ(set.rows[e.code * HEIGHT], e.first_row) << e.code;
    }
    EXPECT_EQ(set.rows[4 * HEIGHT + 5], 0xFF) << "our ═ has its upper line in row 5";
}

TEST_F(PsfFontTest, GlyphSetNamesWhatNothingCanShowOrCentresTheShorterGlyph)
{
    PsfFont font{};
    std::string error;
    ASSERT_TRUE(read_psf(write("v1.psf.gz", psf1_font(true), true), font, error)) << error;
    std::array<char32_t, 256> characters{};
    characters.fill(U'A');
    characters[0] = 0;
    characters[9] = U'☺';

    GlyphSet set{};
    // With no shorter set to fall back on, ☺ is in neither the font nor the drawn symbols, and the
    // error names its code and character.
    EXPECT_FALSE(build_glyph_set(font, characters, nullptr, set, error));
    EXPECT_NE(error.find("9 (U+263A)"), std::string::npos) << error;

    GlyphSet shorter{};
    // Twelve rows centred in fourteen leave one blank row above and one below, which is why the
    // expected glyph is zero at both ends.
    shorter.height = 12;
    shorter.rows.assign(256 * 12, 0x81);
    ASSERT_TRUE(build_glyph_set(font, characters, &shorter, set, error)) << error;
    EXPECT_EQ(set.sources[9], GlyphSource::CENTRED);
    const std::vector<uint8_t> centred(set.rows.begin() + 9 * HEIGHT, set.rows.begin() + 10 * HEIGHT);
    std::vector<uint8_t> expected(HEIGHT, 0x81);
    expected.front() = 0;
    expected.back() = 0;
    EXPECT_EQ(centred, expected);
}

}   // namespace
