/*
 * Turns received bytes into a rating list, or nothing when their length does not fit.
 */
#include "game/ratings/server_list.h"

std::optional<RatingList> server_rating_list(std::span<const uint8_t> bytes, int16_t start_rating)
{
    // Zero bytes pass and give an empty list.
    if (bytes.size() % RATING_ENTRY_SIZE != 0 || bytes.size() / RATING_ENTRY_SIZE > MAX_RATING_ENTRIES) {
        return std::nullopt;
    }
    RatingList list;
    list.entries.assign(bytes.begin(), bytes.end());
    list.entry_count = static_cast<int16_t>(bytes.size() / RATING_ENTRY_SIZE);
    list.start_rating = start_rating;
    return list;
}
