// fonepack picture.xpm fone.dat: codes a 640 x 350 background for the game.
#include <cstdio>

#include "background_code.h"
#include "pixmap.h"

// Returns 2 for a wrong number of arguments and 1 for any other failure; the output is not touched
// until the picture has been read and measured.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fonepack picture.xpm fone.dat\n");
        return 2;
    }
    IndexedPicture picture;
    std::string error;
    if (!read_xpm(argv[1], picture, error)) {
        std::fprintf(stderr, "fonepack: %s\n", error.c_str());
        return 1;
    }
    // The coded file carries no width or height, so a wrong size has to be stopped here.
    if (picture.width != 640 || picture.height != 350) {
        std::fprintf(stderr, "fonepack: %s is %d x %d, the background must be 640 x 350\n", argv[1], picture.width,
                     picture.height);
        return 1;
    }
    if (!write_file(argv[2], background_file(plane_rows(picture)))) {
        std::fprintf(stderr, "fonepack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
