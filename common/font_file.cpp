/*
 * Fills the caller's glyph buffer from font.dat, opened under read_only_data_path, so an installed
 * program has to run enter_play_directory before it for the right directory.
 */
#include "common/font_file.h"

#include <cstdio>

#include "common/data_file.h"
#include "common/play_directory.h"
#include "common/system_services.h"

bool load_font_file(std::array<uint8_t, FONT_FILE_SIZE>& glyphs)
{
    std::FILE* font_file = open_data_file(read_only_data_path("font.dat").c_str(), "rb");
    if (font_file == nullptr) {
        say_cannot_open("font.dat");
        return false;
    }
    [[maybe_unused]] const size_t font_bytes = std::fread(glyphs.data(), 1, glyphs.size(), font_file);
    std::fclose(font_file);
    return true;
}
