/*
 * Turns an XPM picture into EGA colour indices and packs these into bit planes. read_xpm collects
 * the quoted strings of the file, takes the first as the header, the next ones as the legend of
 * colours and the rest as pixel rows, and fills an IndexedPicture. The two plane functions read
 * that picture through plane_byte and differ only in whether the plane or the column runs faster.
 * write_file stores the resulting bytes.
 */
#include "pixmap.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/video/palette.h"

namespace {

// The quoted strings of an XPM in order; comments and C syntax around them do not matter.
std::vector<std::string> quoted_strings(const std::string& text)
{
    std::vector<std::string> strings;
    size_t at = 0;
    while ((at = text.find('"', at)) != std::string::npos) {
        // The search resumes after the closing quote, so quotes are taken in pairs; one without a
        // partner ends the list.
        const size_t end = text.find('"', at + 1);
        if (end == std::string::npos) {
            break;
        }
        strings.push_back(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return strings;
}

// The place of a "#RRGGBB" colour in the standard palette, or -1. The match is exact, with no
// nearest colour; short forms such as "#fff" and colour names fail on the length of 7.
int ega_index(const std::string& colour)
{
    unsigned value = 0;
    if (colour.size() != 7 || colour[0] != '#' || std::sscanf(colour.c_str() + 1, "%6x", &value) != 1) {
        return -1;
    }
    for (int index = 0; index < 16; ++index) {
        const Rgb rgb = Palette::ega_rgb(Palette::STANDARD[index]);
        // Red goes in the top byte, as in the text: 0x55, 0xFF, 0x55 make 0x55FF55, equal to
        // "#55FF55".
        if (value == ((unsigned{rgb.r} << 16) | (unsigned{rgb.g} << 8) | rgb.b)) {
            return index;
        }
    }
    return -1;
}

// One plane's bits of eight neighbouring pixels, the leftmost in the highest bit. Pixels 5, 0, 0,
// 0, 0, 0, 0, 1 give 0x81 in plane 0, 0 in plane 1 and 0x80 in plane 2.
uint8_t plane_byte(const IndexedPicture& picture, int y, int column, int plane)
{
    uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if ((picture.at(column * 8 + bit, y) >> plane) & 1) {
            byte |= static_cast<uint8_t>(0x80 >> bit);
        }
    }
    return byte;
}

}  // namespace

bool read_xpm(const std::string& path, IndexedPicture& picture, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> strings = quoted_strings(text.str());
    int width = 0, height = 0, colours = 0, chars = 0;
    // The count of strings is checked here so that the indexing below stays in range: "16 8 2 1"
    // needs 1 + 2 + 8 = 11. Strings beyond that are ignored.
    if (strings.empty() || std::sscanf(strings[0].c_str(), "%d %d %d %d", &width, &height, &colours, &chars) != 4 ||
        width <= 0 || height <= 0 || colours <= 0 || chars <= 0 ||
        strings.size() < 1 + static_cast<size_t>(colours) + static_cast<size_t>(height)) {
        error = path + ": not an XPM picture";
        return false;
    }
    std::map<std::string, uint8_t> legend;
    for (int i = 1; i <= colours; ++i) {
        const std::string& line = strings[i];
        // The search starts behind the pixel's own characters, which may themselves contain " c ".
        // The colour must be the rest of the line, so a further entry after it makes ega_index
        // return -1.
        const size_t key = line.find(" c ", static_cast<size_t>(chars));
        const int index = key == std::string::npos ? -1 : ega_index(line.substr(key + 3));
        if (index < 0) {
            error = path + ": colour \"" + line + "\" is not one of the 16 EGA colours";
            return false;
        }
        legend[line.substr(0, static_cast<size_t>(chars))] = static_cast<uint8_t>(index);
    }
    // From here on the picture is changed, so a bad row below leaves it partly filled; its
    // contents count only when the result is true.
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        const std::string& row = strings[1 + colours + y];
        // Counted in characters: 16 pixels of 2 characters need a row of 32. This keeps each
        // substr below whole.
        if (row.size() != static_cast<size_t>(width) * chars) {
            error = path + ": line " + std::to_string(y) + " is not " + std::to_string(width) + " pixels";
            return false;
        }
        for (int x = 0; x < width; ++x) {
            const auto found = legend.find(row.substr(static_cast<size_t>(x) * chars, static_cast<size_t>(chars)));
            if (found == legend.end()) {
                error = path + ": unknown pixel at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                return false;
            }
            picture.pixels[static_cast<size_t>(y) * width + x] = found->second;
        }
    }
    return true;
}

// For a picture 16 wide, a line is planes 0 to 3 of column 0, then planes 0 to 3 of column 1: 8
// bytes.
std::vector<uint8_t> plane_interleaved(const IndexedPicture& picture)
{
    std::vector<uint8_t> bytes;
    for (int y = 0; y < picture.height; ++y) {
        for (int column = 0; column < picture.width / 8; ++column) {
            for (int plane = 0; plane < 4; ++plane) {
                bytes.push_back(plane_byte(picture, y, column, plane));
            }
        }
    }
    return bytes;
}

// The same 8 bytes in another order: both columns of plane 0, then both of plane 1, and so on.
std::vector<uint8_t> plane_rows(const IndexedPicture& picture)
{
    std::vector<uint8_t> bytes;
    for (int y = 0; y < picture.height; ++y) {
        for (int plane = 0; plane < 4; ++plane) {
            for (int column = 0; column < picture.width / 8; ++column) {
                bytes.push_back(plane_byte(picture, y, column, plane));
            }
        }
    }
    return bytes;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Truncating drops the old contents, so a shorter result leaves no tail of a longer one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
