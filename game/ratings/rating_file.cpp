#include "game/ratings/rating_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/file_replace.h"
#include "common/system_services.h"
#include "game/ratings/rating_list.h"
#include "game/ratings/rating_texts.h"

namespace {

bool whole_entries(long length)
{
    return length > 0 && length % RATING_ENTRY_SIZE == 0 && length / RATING_ENTRY_SIZE <= INT16_MAX;
}

long file_length(const char* file_name)
{
    struct stat info {};
    return ::stat(file_name, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<long>(info.st_size) : -1;
}

void fill_record(PlayerRecord& record, const RatingList& list, int index)
{
    const uint8_t* entry = entry_bytes(list, index);
    std::memcpy(record.name, entry, RATING_NAME_SIZE);
    record.name[RATING_NAME_SIZE] = 0;
    record.entry_index = static_cast<int16_t>(index);
    record.rating = read_be16(entry + RATING_FIELDS_OFFSET);
    for (int i = 0; i < RESERVED_FIELDS; ++i) {
        record.reserved[i] = read_be16(entry + RATING_FIELDS_OFFSET + 2 + 2 * i);
    }
}

int8_t not_written(const char* title)
{
    report_not_written(language_of(title));
    return RATINGS_NOT_WRITTEN;
}

int8_t choose_player(PlayerRecord& record, const char* title, const char* file_name)
{
    RatingList list;
    list.start_rating = static_cast<int16_t>(today().year);
    if (!repair_ratings_file(file_name) || !load_rating_list(file_name, list)) {
        return not_written(title);
    }
    for (;;) {
        const RatingList before = list;
        const ListChoice choice = choose_from_list(list, title);
        if (choice.position < 0) {
            return RATINGS_LEFT;
        }
        if (!choice.added) {
            fill_record(record, list, choice.position);
            return RATINGS_DONE;
        }
        // A new player is chosen only once his entry is in the file: a result stored later must
        // find it there.
        if (store_rating_list(file_name, list)) {
            fill_record(record, list, choice.position);
            return RATINGS_ADDED;
        }
        report_not_written(language_of(title));
        list = before;
    }
}

int8_t store_result(const PlayerRecord& record, const char* title, const char* file_name)
{
    RatingList list;
    if (!load_rating_list(file_name, list) || record.entry_index < 0 || record.entry_index >= list.entry_count) {
        return not_written(title);
    }
    uint8_t* fields = entry_bytes(list, record.entry_index) + RATING_FIELDS_OFFSET;
    write_be16(fields, record.rating);
    for (int i = 0; i < RESERVED_FIELDS; ++i) {
        write_be16(fields + 2 + 2 * i, record.reserved[i]);
    }
    return store_rating_list(file_name, list) ? RATINGS_DONE : not_written(title);
}

int8_t resort(const char* title, const char* file_name)
{
    RatingList list;
    if (!load_rating_list(file_name, list)) {
        return not_written(title);
    }
    resort_ratings(list);
    return store_rating_list(file_name, list) ? RATINGS_DONE : not_written(title);
}

int8_t show_list(const char* title, const char* file_name)
{
    RatingList list;
    // A file that cannot be read shows as the empty list it stands for.
    load_rating_list(file_name, list);
    show_list_screen(list, title);
    return RATINGS_DONE;
}

}  // namespace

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

int8_t run_ratings(PlayerRecord& record, RatingsMode mode, const char* title, const char* file_name)
{
    switch (mode) {
    case RatingsMode::CHOOSE_PLAYER:
        return choose_player(record, title, file_name);
    case RatingsMode::STORE_RESULT:
        return store_result(record, title, file_name);
    case RatingsMode::SHOW_LIST:
        return show_list(title, file_name);
    case RatingsMode::RESORT:
        return resort(title, file_name);
    }
    return RATINGS_DONE;
}

bool repair_ratings_file(const char* file_name)
{
    const long length = file_length(file_name);
    if (length == 0 || whole_entries(length)) {
        return true;
    }
    // The players' history is never thrown away: a file the list cannot read is kept for a person
    // to look at.
    if (length > 0 && !keep_backup(file_name, BAD_RATINGS_SUFFIX)) {
        return false;
    }
    return replace_file(file_name, nullptr, 0);
}

bool load_rating_list(const char* file_name, RatingList& list)
{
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

bool store_rating_list(const char* file_name, const RatingList& list)
{
    return replace_file(file_name, list.entries.data(), static_cast<size_t>(list.entry_count) * RATING_ENTRY_SIZE);
}

int rating_entry_count(const char* file_name)
{
    const long length = file_length(file_name);
    return length > 0 ? static_cast<int>(length / RATING_ENTRY_SIZE) : 0;
}

int add_player(RatingList& list, const uint8_t* name)
{
    // A list longer than a full one (not made by this program) loses its last entry as a full one
    // does, so its count never grows past what a 16-bit count holds.
    if (list.entry_count >= MAX_RATING_ENTRIES) {
        --list.entry_count;
    }
    int position = 0;
    while (position < list.entry_count && entry_rating(list, position) >= list.start_rating) {
        ++position;
    }
    list.entries.resize(static_cast<size_t>(list.entry_count + 1) * RATING_ENTRY_SIZE);
    uint8_t* entry = entry_bytes(list, position);
    std::memmove(entry + RATING_ENTRY_SIZE, entry, static_cast<size_t>(list.entry_count - position) * RATING_ENTRY_SIZE);
    ++list.entry_count;

    std::fill(entry, entry + RATING_ENTRY_SIZE, 0);
    std::memcpy(entry, name, RATING_NAME_SIZE);
    write_be16(entry + RATING_FIELDS_OFFSET, list.start_rating);
    return position;
}

void resort_ratings(RatingList& list)
{
    auto swap_entries = [&list](int i, int j) {
        std::swap_ranges(entry_bytes(list, i), entry_bytes(list, i) + RATING_ENTRY_SIZE, entry_bytes(list, j));
    };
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
