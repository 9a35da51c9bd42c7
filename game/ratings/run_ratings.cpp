#include "game/ratings/run_ratings.h"

#include <cstring>

#include "common/file_replace.h"
#include "common/system_services.h"
#include "game/ratings/rating_list.h"
#include "game/ratings/rating_screen.h"
#include "game/ratings/rating_texts.h"

namespace {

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

// Reads the list afresh under the rewrite lock, changes it and writes it back, so that what another
// program stored since this call began is kept, not written over with an older list.
template <typename Change>
bool rewrite_rating_list(const char* file_name, Change change)
{
    const FileRewrite rewrite(file_name);
    RatingList list;
    return rewrite.locked() && load_rating_list(file_name, list) && change(list) &&
           rewrite.replace(list.entries.data(), static_cast<size_t>(list.entry_count) * RATING_ENTRY_SIZE);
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
        // find it there. He goes into the list as the file holds it now.
        uint8_t name[RATING_NAME_SIZE];
        std::memcpy(name, entry_bytes(list, choice.position), RATING_NAME_SIZE);
        const bool stored = rewrite_rating_list(file_name, [&](RatingList& now) {
            now.start_rating = list.start_rating;
            fill_record(record, now, add_player(now, name));
            return true;
        });
        if (stored) {
            return RATINGS_DONE;
        }
        report_not_written(language_of(title));
        list = before;
    }
}

int8_t store_result(const PlayerRecord& record, const char* title, const char* file_name)
{
    const bool stored = rewrite_rating_list(file_name, [&record](RatingList& list) {
        if (record.entry_index < 0 || record.entry_index >= list.entry_count) {
            return false;
        }
        uint8_t* fields = entry_bytes(list, record.entry_index) + RATING_FIELDS_OFFSET;
        write_be16(fields, record.rating);
        for (int i = 0; i < RESERVED_FIELDS; ++i) {
            write_be16(fields + 2 + 2 * i, record.reserved[i]);
        }
        return true;
    });
    return stored ? RATINGS_DONE : not_written(title);
}

int8_t resort(const char* title, const char* file_name)
{
    const bool stored = rewrite_rating_list(file_name, [](RatingList& list) {
        resort_ratings(list);
        return true;
    });
    return stored ? RATINGS_DONE : not_written(title);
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
