/*
 * Holds the rating list as the very bytes of its file, so an entry is found by multiplying its
 * index by the entry size and changed in place. repair_ratings_file works on the file alone and
 * belongs before load_rating_list, which refuses a missing or wrong-length file that repair would
 * make empty. Adding and resorting change only the list in memory, and add_player needs
 * start_rating set by the caller, as loading leaves it alone.
 */
#include "game/ratings/rating_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/file_replace.h"
#include "common/system_services.h"

namespace {

bool whole_entries(long length)
{
    // The upper bound is what the 16-bit entry_count can hold. 42 bytes are two entries, 43 are
    // none; 0 is left to the callers, who take it as the empty list.
    return length > 0 && length % RATING_ENTRY_SIZE == 0 && length / RATING_ENTRY_SIZE <= INT16_MAX;
}

long file_length(const char* file_name)
{
    struct stat info {};
    // -1 stands for a missing file and for anything but a regular one; whole_entries refuses it.
    return ::stat(file_name, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<long>(info.st_size) : -1;
}

}  // namespace

std::string rating_file_fault(long length)
{
    if (length == 0 || whole_entries(length)) {
        return {};
    }
    // A multiple of the entry size gets here only by its count: 32768 entries, 688128 bytes, is
    // the first such length.
    if (length > 0 && length % RATING_ENTRY_SIZE == 0) {
        return std::to_string(length / RATING_ENTRY_SIZE) + " entries, more than a list can count";
    }
    return std::to_string(length) + " bytes, not a whole number of " + std::to_string(RATING_ENTRY_SIZE) + "-byte entries";
}

// The cast to 16 bits brings the sign back: FF FE reads as -2.
int16_t read_be16(const uint8_t* bytes) { return static_cast<int16_t>(bytes[0] << 8 | bytes[1]); }

void write_be16(uint8_t* bytes, int16_t value)
{
    const auto word = static_cast<uint16_t>(value);
    bytes[0] = static_cast<uint8_t>(word >> 8);
    bytes[1] = static_cast<uint8_t>(word & 0xFF);
}

uint8_t* entry_bytes(RatingList& list, int index) { return list.entries.data() + index * RATING_ENTRY_SIZE; }
const uint8_t* entry_bytes(const RatingList& list, int index) { return list.entries.data() + index * RATING_ENTRY_SIZE; }
int16_t entry_rating(const RatingList& list, int index) { return read_be16(entry_bytes(list, index) + RATING_FIELDS_OFFSET); }

bool repair_ratings_file(const char* file_name)
{
    const long length = file_length(file_name);
    // A good file is passed without taking the lock.
    if (length == 0 || whole_entries(length)) {
        return true;
    }
    const FileRewrite rewrite(file_name);
    // Another program may have put the file right while this one waited for the lock.
    const long now = file_length(file_name);
    if (now == 0 || whole_entries(now)) {
        return true;
    }
    // The players' history is never thrown away: a file the list cannot read is kept for a person
    // to look at.
    if (now > 0 && !keep_backup(file_name, BAD_RATINGS_SUFFIX)) {
        // Without a backup the file must stay as it is, for the replacement below would destroy
        // the only copy.
        return false;
    }
    // Zero bytes are a valid empty list; a missing file, with nothing to back up, is created here
    // too.
    if (!rewrite.replace(nullptr, 0)) {
        return false;
    }
    // Said where a player may look, so that he knows where his history went.
    if (now > 0) {
        std::fprintf(stderr, "pairfall: %s was no rating list (%s): it is kept as %s%s, and the list starts empty\n",
                     file_name, rating_file_fault(now).c_str(), file_name, BAD_RATINGS_SUFFIX);
    }
    return true;
}

bool load_rating_list(const char* file_name, RatingList& list)
{
    // Emptied first, so that every failure below leaves an empty list and not the previous one.
    list.entries.clear();
    list.entry_count = 0;
    const long length = file_length(file_name);
    if (length == 0) {
        return true;
    }
    if (!whole_entries(length)) {
        return false;
    }
    std::FILE* file = std::fopen(file_name, "rb");
    if (file == nullptr) {
        return false;
    }
    list.entries.resize(static_cast<size_t>(length));
    const bool read = std::fread(list.entries.data(), 1, list.entries.size(), file) == list.entries.size();
    std::fclose(file);
    if (!read) {
        list.entries.clear();
        return false;
    }
    list.entry_count = static_cast<int16_t>(length / RATING_ENTRY_SIZE);
    return true;
}

int add_player(RatingList& list, const uint8_t* name)
{
    // A list longer than a full one (made elsewhere) grows like a shorter one, until its 16-bit
    // count would turn over.
    if (list.entry_count == MAX_RATING_ENTRIES || list.entry_count == INT16_MAX) {
        // Only the count drops; the last entry's bytes are overwritten by the shift or by the new
        // entry itself.
        --list.entry_count;
    }
    int position = 0;
    // Equal ratings stay ahead of the newcomer: with a start of 2000, ratings 2100, 2000, 1900
    // give position 2.
    while (position < list.entry_count && entry_rating(list, position) >= list.start_rating) {
        ++position;
    }
    // The resize may move the bytes, so the entry pointer is taken after it.
    list.entries.resize(static_cast<size_t>(list.entry_count + 1) * RATING_ENTRY_SIZE);
    uint8_t* entry = entry_bytes(list, position);
    // The ranges overlap, hence memmove; at the list's end it moves nothing.
    std::memmove(entry + RATING_ENTRY_SIZE, entry, static_cast<size_t>(list.entry_count - position) * RATING_ENTRY_SIZE);
    ++list.entry_count;

    std::fill(entry, entry + RATING_ENTRY_SIZE, 0);
    // Thirteen bytes are read whatever the name's length, so the caller must supply them all.
    std::memcpy(entry, name, RATING_NAME_SIZE);
    write_be16(entry + RATING_FIELDS_OFFSET, list.start_rating);
    return position;
}

void resort_ratings(RatingList& list)
{
    auto swap_entries = [&list](int i, int j) {
        std::swap_ranges(entry_bytes(list, i), entry_bytes(list, i) + RATING_ENTRY_SIZE, entry_bytes(list, j));
    };
    // This pass carries low ratings down and the next carries high ones up, without fully sorting:
    // 1, 2, 3, 4 becomes 2, 3, 4, 1 and then 4, 2, 3, 1. Strict comparisons never swap equal
    // ratings.
    for (int i = 1; i < list.entry_count; ++i) {
        if (entry_rating(list, i) > entry_rating(list, i - 1)) {
            swap_entries(i - 1, i);
        }
    }
    for (int i = list.entry_count - 2; i >= 0; --i) {
        if (entry_rating(list, i) < entry_rating(list, i + 1)) {
            swap_entries(i, i + 1);
        }
    }
}
