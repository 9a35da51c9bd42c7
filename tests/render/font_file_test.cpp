/*
 * Checks the font file's bytes: 256 glyphs of 14 rows, then a tail of 256 glyphs of 16 rows, one
 * byte a row with the leftmost pixel in the top bit. Sample glyphs are compared with PSF console
 * fonts, looked up by character, and the whole first part with the DISPLAY_FONT array. Double
 * lines have their rows spelled out here, and triangles are judged by shape. The fixture reads the
 * file for each test and stops the test if the size is wrong.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/video/display_font.h"
#include "tools/fontgen/psf_font.h"

namespace {

constexpr int GLYPH_HEIGHT = 14;
constexpr int TAIL_AT = 256 * GLYPH_HEIGHT;
constexpr int TAIL_GLYPH_HEIGHT = 16;

// A file that cannot be opened gives an empty vector, which then fails the size check in SetUp.
std::vector<uint8_t> read_font_file()
{
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(FONT_FILE, "rb");
    if (file == nullptr) {
        return bytes;
    }
    uint8_t buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    std::fclose(file);
    return bytes;
}

std::vector<uint8_t> glyph_at(const std::vector<uint8_t>& bytes, int at, int height)
{
    return {bytes.begin() + at, bytes.begin() + at + height};
}

// A character the font lacks is reported and gives an empty vector, so the caller's comparison
// fails as well instead of reading through an invalid iterator. The copy takes one byte per row,
// which fits glyphs up to 8 pixels wide.
std::vector<uint8_t> console_glyph(const char* path, char32_t character)
{
    PsfFont font{};
    std::string error;
    EXPECT_TRUE(read_psf(path, font, error)) << error;
    const auto found = font.characters.find(character);
    if (found == font.characters.end()) {
        ADD_FAILURE() << "the console font has no U+" << std::hex << static_cast<uint32_t>(character);
        return {};
    }
    const uint8_t* rows = font.glyph(found->second.glyph);
    return {rows, rows + font.height};
}

class FontFileTest : public ::testing::Test {
protected:
    // 256 * 14 + 256 * 16 = 7680. bytes_ is filled when the fixture is constructed, before this
    // runs. A fatal failure here keeps the test body from running, and glyph_at relies on that, as
    // it checks no bounds.
    void SetUp() override { ASSERT_EQ(bytes_.size(), 7680u) << FONT_FILE; }
    std::vector<uint8_t> glyph(int code) const { return glyph_at(bytes_, code * GLYPH_HEIGHT, GLYPH_HEIGHT); }

    std::vector<uint8_t> bytes_ = read_font_file();
};

TEST_F(FontFileTest, CodesShowTheConsoleFontsGlyphsOfTheirCp866Characters)
{
    struct Case {
        int code;
        char32_t character;
    };
    // Letters of both alphabets, Cyrillic homoglyphs included, symbols of the control codes, and
    // the single-line box drawing and shades the font has of its own.
    constexpr Case CASES[] = {
        {'A', U'A'}, {'z', U'z'}, {'0', U'0'}, {128, U'А'}, {129, U'Б'}, {159, U'Я'}, {224, U'р'},
        {241, U'ё'}, {1, U'☺'},   {3, U'♥'},   {24, U'↑'},  {127, U'⌂'}, {176, U'░'}, {196, U'─'},
        {179, U'│'}, {218, U'┌'}, {219, U'█'}, {252, U'№'},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(glyph(c.code), console_glyph(CONSOLE_FONT_14, c.character));
    }
    EXPECT_EQ(glyph(0), std::vector<uint8_t>(GLYPH_HEIGHT, 0));
}

TEST_F(FontFileTest, DisplayFontIsTheSameGlyphs)
{
    // Covers the 3584 bytes of the 14-row glyphs only; the tail is not compared with DISPLAY_FONT.
    EXPECT_TRUE(std::equal(DISPLAY_FONT, DISPLAY_FONT + TAIL_AT, bytes_.begin()));
}

TEST_F(FontFileTest, TailHoldsThe8x16GlyphsOfTheSameCodes)
{
    // The first pair alone sets the element type, hence int{'A'}: with a plain 'A' the codes would
    // be held as char, where 129 and 196 need not fit. Code 65 is read at 3584 + 65 * 16 = 4624.
    for (const auto& [code, character] : {std::pair{int{'A'}, U'A'}, {129, U'Б'}, {196, U'─'}}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(glyph_at(bytes_, TAIL_AT + code * TAIL_GLYPH_HEIGHT, TAIL_GLYPH_HEIGHT),
                  console_glyph(CONSOLE_FONT_16, character));
    }
}

// The console fonts draw the double lines with single ones, so ours must be real double lines.
TEST_F(FontFileTest, DoubleLineBoxDrawingHasTwoLines)
{
    struct Case {
        int code;
        std::array<uint8_t, GLYPH_HEIGHT> rows;
    };
    // 0x36 is 00110110: lines two pixels wide in columns 2-3 and 5-6. In ╔, 0x3F starts the outer
    // line at column 2, 0x30 is its vertical part alone, and 0x37 adds the inner line from column
    // 5. The horizontal strokes lie on rows 5 and 7 and run to the cell's edge, where they meet
    // those of ═.
    constexpr uint8_t H = 0x36;   // the two vertical lines
    constexpr Case CASES[] = {
        {205, {0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0, 0}},                     // ═
        {186, {H, H, H, H, H, H, H, H, H, H, H, H, H, H}},                           // ║
        {201, {0, 0, 0, 0, 0, 0x3F, 0x30, 0x37, H, H, H, H, H, H}},                  // ╔
        {187, {0, 0, 0, 0, 0, 0xFE, 0x06, 0xF6, H, H, H, H, H, H}},                  // ╗
        {200, {H, H, H, H, H, 0x37, 0x30, 0x3F, 0, 0, 0, 0, 0, 0}},                  // ╚
        {188, {H, H, H, H, H, 0xF6, 0x06, 0xFE, 0, 0, 0, 0, 0, 0}},                  // ╝
        {206, {H, H, H, H, H, 0xF7, 0, 0xF7, H, H, H, H, H, H}},                     // ╬
        {199, {H, H, H, H, H, H, H, 0x37, H, H, H, H, H, H}},                        // ╟
        {215, {H, H, H, H, H, H, H, 0xFF, H, H, H, H, H, H}},                        // ╫
        {183, {0, 0, 0, 0, 0, 0, 0, 0xFE, H, H, H, H, H, H}},                        // ╖
        {207, {0x18, 0x18, 0x18, 0x18, 0x18, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0, 0}},      // ╧
        {184, {0, 0, 0, 0, 0, 0xF8, 0x18, 0xF8, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},  // ╕
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(glyph(c.code), std::vector<uint8_t>(c.rows.begin(), c.rows.end()));
    }
}

// A triangle pointing towards the start of the "along" axis: each line across it holds one run of
// pixels, all runs end at the base, and they narrow from the widest line at the tip's side to
// both ends, with one line alone reaching the tip.
bool points_to_start(const std::function<bool(int across, int along)>& pixel, int across_size, int along_size)
{
    std::vector<std::pair<int, int>> runs;
    for (int across = 0; across < across_size; ++across) {
        int first = -1;
        int last = -1;
        for (int along = 0; along < along_size; ++along) {
            if (!pixel(across, along)) {
                continue;
            }
            // A second run on the same line: with pixels at 2 and 4 only, last is still 2 when
            // along is 4.
            if (last >= 0 && last != along - 1) {
                return false;
            }
            first = first < 0 ? along : first;
            last = along;
        }
        // Lines without a pixel add no run, so blank margins beside the triangle do not count.
        if (first >= 0) {
            runs.emplace_back(first, last);
        }
    }
    if (runs.size() < 3) {
        return false;
    }
    // Pairs compare by their first member first, so this is the run that starts nearest to the
    // start of "along".
    const auto tip = std::min_element(runs.begin(), runs.end());
    for (auto run = runs.begin(); run != runs.end(); ++run) {
        // The iterators are compared by position, so run[1] and run[-1] stay inside the vector.
        // Starts of 5, 3, 1, 3, 5 with a common end pass. Neighbours may start level, as in 5, 5,
        // 3, but a second run level with the tip is refused below, and so is a run with another
        // end, such as a shaft longer than the head.
        const bool towards_tip = run < tip ? run[1].first <= run->first : true;
        const bool away_from_tip = run > tip ? run[-1].first <= run->first : true;
        if (run->second != runs.front().second || !towards_tip || !away_from_tip ||
            (run != tip && run->first == tip->first)) {
            return false;
        }
    }
    return true;
}

TEST_F(FontFileTest, TrianglesPointTheirWay)
{
    struct Case {
        int code;
        bool horizontal;   // points left or right
        bool to_start;     // points left or up
    };
    constexpr Case CASES[] = {{16, true, false}, {17, true, true}, {30, false, true}, {31, false, false}};
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.code);
        const std::vector<uint8_t> rows = glyph(c.code);
        // The glyph turned so that it should point to the start of "along".
        auto pixel = [&](int across, int along) {
            // For left and right, "along" counts columns and "across" rows; for up and down it is
            // the other way round. Glyphs pointing right or down are read from the far edge: for
            // code 16, along = 0 is column 7, and for code 31 it is row 13. One shape check thus
            // serves all four directions.
            const int x = c.horizontal ? (c.to_start ? along : 7 - along) : across;
            const int y = c.horizontal ? across : (c.to_start ? along : GLYPH_HEIGHT - 1 - along);
            return (rows[y] & (0x80 >> x)) != 0;
        };
        EXPECT_TRUE(c.horizontal ? points_to_start(pixel, GLYPH_HEIGHT, 8)
                                 : points_to_start(pixel, 8, GLYPH_HEIGHT));
    }
    EXPECT_NE(glyph(30), glyph(24)) << "▲ is no arrow";
    EXPECT_NE(glyph(31), glyph(25)) << "▼ is no arrow";
}

}   // namespace
