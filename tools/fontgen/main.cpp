// Makes our glyph files from two Debian console fonts: font.dat (the 8 x 14 glyphs of code page 866,
// then the same characters in 8 x 16, which fill the file's 4096 bytes that are never drawn) and
// the C++ source of the display adapter's own font, the 8 x 14 glyphs again.
//
//   fontgen <8x14 font.psf.gz> <8x16 font.psf.gz> <font.dat> <display_font.cpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/glyph_text.h"
#include "tools/fontgen/cp866.h"
#include "tools/fontgen/glyph_set.h"
#include "tools/fontgen/psf_font.h"

namespace {

constexpr int TAIL_GLYPH_HEIGHT = 16;
// With 14 rows for the first set and 16 for the second, 256 * 30 gives 7680 bytes. A change to
// either height that no longer fills the file stops the build here.
static_assert(256 * (GLYPH_HEIGHT + TAIL_GLYPH_HEIGHT) == FONT_FILE_SIZE);

// Returns the exit status, so that main can report a failure and leave in one statement.
int fail(const std::string& message)
{
    std::fprintf(stderr, "fontgen: %s\n", message.c_str());
    return 1;
}

bool load_font(const char* path, int height, PsfFont& font, std::string& error)
{
    // Looked up before reading, so that a missing font gets a message naming the package to
    // install.
    if (!std::filesystem::exists(path)) {
        error = std::string(path) + " is missing: the console fonts come with the Debian package "
                "console-setup-linux";
        return false;
    }
    if (!read_psf(path, font, error)) {
        return false;
    }
    // The writers step through the glyphs by fixed heights, while build_glyph_set takes its height
    // from the font. A font of another height would shift every glyph after code 0.
    if (font.height != height) {
        error = std::string(path) + " is not " + std::to_string(height) + " pixels high";
        return false;
    }
    return true;
}

bool write_font_file(const char* path, const GlyphSet& glyphs, const GlyphSet& tail)
{
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(glyphs.rows.data(), 1, glyphs.rows.size(), file) == glyphs.rows.size() &&
                   std::fwrite(tail.rows.data(), 1, tail.rows.size(), file) == tail.rows.size();
    // fclose stands first in the condition so that the file is closed even after a failed write.
    // Its result counts too, because buffered bytes may reach the disk only then.
    written = std::fclose(file) == 0 && written;
    return written && glyphs.rows.size() + tail.rows.size() == FONT_FILE_SIZE;
}

bool write_display_font_source(const char* path, const char* font_path, const GlyphSet& glyphs)
{
    FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        return false;
    }
    std::fprintf(file, "// Made by fontgen from %s; changes here are lost at the next build.\n", font_path);
    // The header comes before the definition because a const array is local to its source file
    // unless an earlier declaration makes it extern.
    std::fprintf(file, "#include \"platform/video/display_font.h\"\n\n");
    std::fprintf(file, "const uint8_t DISPLAY_FONT[256 * %d] = {\n", GLYPH_HEIGHT);
    for (int code = 0; code < 256; ++code) {
        std::fprintf(file, "   ");
        for (int row = 0; row < GLYPH_HEIGHT; ++row) {
            // Code 65, for example, takes its 14 bytes from index 910 on.
            std::fprintf(file, " 0x%02X,", glyphs.rows[code * GLYPH_HEIGHT + row]);
        }
        std::fprintf(file, "   // %d\n", code);
    }
    std::fprintf(file, "};\n");
    return std::fclose(file) == 0;
}

// Says which glyphs are not the font's own, so that a change of the fonts shows in the build log.
void report_borrowed(const char* what, const GlyphSet& set)
{
    std::string drawn;
    std::string centred;
    for (int code = 0; code < 256; ++code) {
        if (set.sources[code] == GlyphSource::DRAWN) {
            // Each number brings its own leading space, which is why the formats below have none
            // after the colon and " none" starts with one.
            drawn.append(" ").append(std::to_string(code));
        } else if (set.sources[code] == GlyphSource::CENTRED) {
            centred.append(" ").append(std::to_string(code));
        }
    }
    std::printf("fontgen: %s: drawn by us:%s\n", what, drawn.empty() ? " none" : drawn.c_str());
    if (!centred.empty()) {
        std::printf("fontgen: %s: 8 x 14 glyph centred:%s\n", what, centred.c_str());
    }
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        return fail("usage: fontgen <8x14 font> <8x16 font> <font.dat> <display_font.cpp>");
    }
    std::array<char32_t, 256> characters{};
    if (!cp866_screen_characters(characters)) {
        return fail("iconv cannot convert from CP866");
    }
    std::string error;
    PsfFont font{};
    PsfFont tail_font{};
    if (!load_font(argv[1], GLYPH_HEIGHT, font, error) ||
        !load_font(argv[2], TAIL_GLYPH_HEIGHT, tail_font, error)) {
        return fail(error);
    }
    GlyphSet glyphs{};
    GlyphSet tail{};
    // The order matters: the 8 x 16 set borrows from the finished 8 x 14 one, whose glyphs then
    // sit one row down, (16 - 14) / 2. The first set has nothing to borrow from, so a code with
    // neither a font glyph nor a drawing ends the run.
    if (!build_glyph_set(font, characters, nullptr, glyphs, error) ||
        !build_glyph_set(tail_font, characters, &glyphs, tail, error)) {
        return fail(error);
    }
    if (!write_font_file(argv[3], glyphs, tail)) {
        return fail(std::string("cannot write ") + argv[3]);
    }
    // By now font.dat is already written, and it stays on disk if this step fails.
    if (!write_display_font_source(argv[4], argv[1], glyphs)) {
        return fail(std::string("cannot write ") + argv[4]);
    }
    report_borrowed("8 x 14", glyphs);
    report_borrowed("8 x 16", tail);
    return 0;
}
