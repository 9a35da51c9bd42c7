#include "editor/level_set.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/data_file.h"
#include "common/file_replace.h"

LevelFileStatus read_level_set(LevelSet& set)
{
    set.records.fill(0);
    set.level_count = 0;
    // Raw bytes: 10, 13 and 26 are ordinary cell values. A directory or a pipe of that name is
    // unreadable, not an empty set nor a wait for a writer.
    std::FILE* file = open_data_file(LEVEL_FILE, "rb");
    if (file == nullptr) {
        return errno == ENOENT ? LevelFileStatus::MISSING
               : errno == EISDIR ? LevelFileStatus::DIRECTORY
                                 : LevelFileStatus::UNREADABLE;
    }
    const size_t bytes = std::fread(set.records.data(), 1, set.records.size(), file);
    // Only a whole record beyond the buffer is a level left out; a partial one is dropped by every
    // save, as it is after any number of records.
    uint8_t beyond[LEVEL_RECORD_SIZE];
    const bool too_long = bytes == set.records.size() && std::fread(beyond, 1, sizeof beyond, file) == sizeof beyond;
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);

    set.level_count = static_cast<int16_t>(bytes / LEVEL_RECORD_SIZE);
    const size_t whole = static_cast<size_t>(set.level_count) * LEVEL_RECORD_SIZE;
    std::memset(set.records.data() + whole, 0, set.records.size() - whole);
    if (failed) {
        return LevelFileStatus::UNREADABLE;
    }
    return too_long ? LevelFileStatus::TOO_LONG : LevelFileStatus::READ;
}

bool write_level_set(const LevelSet& set)
{
    return replace_file(LEVEL_FILE, set.records.data(), static_cast<size_t>(set.level_count) * LEVEL_RECORD_SIZE);
}

int numbers_to_append(const LevelSet& set) { return set.full() ? set.level_count : set.level_count + 1; }

bool append_level(LevelSet& set)
{
    if (set.full()) {
        return false;
    }
    ++set.level_count;
    return true;
}

bool copy_level(LevelSet& set, int from, int to)
{
    if (from < 0 || from >= set.level_count || to < 0 || to > set.level_count) {
        return false;
    }
    if (to == set.level_count && !append_level(set)) {
        return false;
    }
    if (from != to) {
        std::memcpy(set.record(to), set.record(from), LEVEL_RECORD_SIZE);
    }
    return true;
}

bool delete_level(LevelSet& set, int index)
{
    if (index < 0 || index >= set.level_count) {
        return false;
    }
    const int last = set.level_count - 1;
    std::memmove(set.record(index), set.record(index + 1), static_cast<size_t>(last - index) * LEVEL_RECORD_SIZE);
    std::memset(set.record(last), 0, LEVEL_RECORD_SIZE);
    --set.level_count;
    return true;
}
