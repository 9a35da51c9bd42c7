// artpack digits.xpm centre.xpm level_panel.xpm score_panel.xpm end.xpm prim.pic
// The pictures come in the order they lie in prim.pic; each must have the exact size of its region.
#include <array>
#include <cstdio>

#include "game/rules/pictures.h"
#include "pixmap.h"

namespace {

// In the order of PRIM_REGIONS. The ten digits are one picture of 16 x 160, digit 0 at the top, so
// that each digit's 128 bytes follow the previous one's.
constexpr std::array<const char*, PRIM_REGIONS.size()> REGION_NAMES = {
    "digit pictures", "centre picture", "level panel", "score panel", "end picture"};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != static_cast<int>(PRIM_REGIONS.size()) + 2) {
        std::fprintf(stderr, "usage: artpack digits.xpm centre.xpm level_panel.xpm score_panel.xpm end.xpm prim.pic\n");
        return 2;
    }
    std::vector<uint8_t> file;
    for (size_t i = 0; i < PRIM_REGIONS.size(); ++i) {
        const int width = PRIM_REGIONS[i].columns * 8;
        const int height = PRIM_REGIONS[i].lines;
        IndexedPicture picture;
        std::string error;
        if (!read_xpm(argv[i + 1], picture, error)) {
            std::fprintf(stderr, "artpack: %s\n", error.c_str());
            return 1;
        }
        if (picture.width != width || picture.height != height) {
            std::fprintf(stderr, "artpack: %s is %d x %d, the %s must be %d x %d\n", argv[i + 1], picture.width,
                         picture.height, REGION_NAMES[i], width, height);
            return 1;
        }
        const std::vector<uint8_t> bytes = plane_interleaved(picture);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    if (file.size() != static_cast<size_t>(PRIM_FILE_SIZE) || !write_file(argv[PRIM_REGIONS.size() + 1], file)) {
        std::fprintf(stderr, "artpack: cannot write %s\n", argv[PRIM_REGIONS.size() + 1]);
        return 1;
    }
    return 0;
}
