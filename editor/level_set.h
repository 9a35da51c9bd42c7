#pragma once
#include <array>
#include <cstdint>

#include "common/level_record.h"

inline constexpr const char* LEVEL_FILE = "level.dat";
inline constexpr int LEVEL_SET_BYTES = MAX_LEVELS * LEVEL_RECORD_SIZE;
static_assert(LEVEL_SET_BYTES == 23859);

// The editor's whole level.dat in memory, from start-up to exit. The slots at and after
// level_count always hold zeros, so that an appended level starts empty with fall_ticks 0.
struct LevelSet {
    std::array<uint8_t, LEVEL_SET_BYTES> records{};
    int16_t level_count = 0;

    uint8_t* record(int index) { return records.data() + index * LEVEL_RECORD_SIZE; }
    const uint8_t* record(int index) const { return records.data() + index * LEVEL_RECORD_SIZE; }
    bool full() const { return level_count == MAX_LEVELS; }
};

// What reading level.dat found. Anything but READ and MISSING means a save would not give back
// the file as it was, and the user is told so before he saves.
enum class LevelFileStatus : uint8_t {
    READ = 0,
    MISSING = 1,      // no file: an empty set, and a save creates it
    TOO_LONG = 2,     // more than MAX_LEVELS records: the first MAX_LEVELS are kept
    UNREADABLE = 3,   // there, but it could not be read whole: what was read is kept
    DIRECTORY = 4,    // a directory of that name, which no save can replace
};

// Reads the whole level.dat of the current directory into the set. Only whole records count; the
// bytes of a partial last record are dropped, so they never turn up in an appended level.
LevelFileStatus read_level_set(LevelSet& set);
// Replaces level.dat with the set's records. A crash on the way leaves the old file or the new one,
// never a short one; false when the new file could not be written (the old one is then untouched).
bool write_level_set(const LevelSet& set);

// The number dialogs offer one number past the last level, to append, while the set has room.
int numbers_to_append(const LevelSet& set);
// Each operation checks its own bounds, whatever a dialog offered, and is false when it did nothing.
// A new all-zero record at the end, while the set is not full.
bool append_level(LevelSet& set);
// Record from overwrites record to (0 <= to <= level_count); to = level_count appends.
bool copy_level(LevelSet& set, int from, int to);
// The records after index move one place towards the start, and the last slot becomes zeros.
bool delete_level(LevelSet& set, int index);
