/*
 * Finds the files a recording names and stamps them with length and hash, read in blocks so that
 * no file is held whole in memory.
 */
#include "game/replay/play_files.h"

#include <cstdio>

#include "common/data_file.h"
#include "common/play_directory.h"
#include "game/replay/stable_hash.h"

std::string recorded_file_path(size_t file)
{
    constexpr size_t LEVELS = 0;
    const char* name = RECORDED_FILES[file];
    return file == LEVELS || file == RATINGS_FILE ? std::string(name) : read_only_data_path(name);
}

FileStamp stamp_file(const char* name)
{
    std::FILE* file = open_data_file(name, "rb");
    if (file == nullptr) {
        return {};
    }
    FileStamp stamp{true, 0, 0};
    StableHash h;
    uint8_t buffer[65536];
    size_t got = 0;
    uint64_t size = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        h.add(buffer, got);
        size += got;
    }
    std::fclose(file);
    // A file of 4 GiB or more is stamped with the largest 32-bit size, while the hash still covers
    // the bytes read.
    stamp.size = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
    stamp.hash = h.value();
    return stamp;
}
