// save_loop <directory>: reads level.dat there and saves it again and again, each time with the
// first record's speed changed between 1 and 2, until it is killed. The crash test kills it at
// random moments and looks at what a crash leaves.
#include <unistd.h>

#include "editor/level_set.h"

int main(int argc, char** argv)
{
    if (argc != 2 || chdir(argv[1]) != 0) {
        return 2;
    }
    static LevelSet set;
    if (read_level_set(set) != LevelFileStatus::READ || set.level_count == 0) {
        return 1;
    }
    for (;;) {
        uint8_t& fall_ticks = set.record(0)[LEVEL_FALL_TICKS_OFFSET];
        fall_ticks = fall_ticks == 1 ? 2 : 1;
        if (!write_level_set(set)) {
            return 1;
        }
    }
}
