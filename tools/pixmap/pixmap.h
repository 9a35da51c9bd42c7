#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A picture as colour indices 0..15 of the standard EGA palette, line by line.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads an XPM file whose colours are all EGA palette colours (one or more characters a pixel).
// On failure returns false and says why in error.
bool read_xpm(const std::string& path, IndexedPicture& picture, std::string& error);

// The picture's pixels as plane bytes, line by line: for each byte column its four plane bytes,
// plane 0 first (the form of prim.pic). The width is a multiple of 8.
std::vector<uint8_t> plane_interleaved(const IndexedPicture& picture);
// Line by line, four plane rows of width / 8 bytes each, plane 0 first (the background's order).
std::vector<uint8_t> plane_rows(const IndexedPicture& picture);

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
