/*
 * Sets up the files a fuzz target reads, aborting on any failure so that no input runs against
 * missing or stale data.
 */
#include "fuzz_files.h"

#include <cstdio>
#include <cstdlib>

#include "common/scratch_directory.h"

void enter_private_directory()
{
    // Removed at the process's end, as static objects are.
    static ScratchDirectory directory("fuzz");
    if (!directory.enter()) {
        std::fprintf(stderr, "%s\n", directory.fault().c_str());
        std::abort();
    }
}

void write_file(const char* name, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(name, "wb");
    // The close is checked too, as buffered bytes may fail only then.
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(name);
        std::abort();
    }
}
