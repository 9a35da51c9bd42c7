#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/player_record.h"

// ratings.dat: RatingEntry after RatingEntry, no header. An entry is 13 name bytes (code page 866,
// 0 bytes after a shorter name), then the rating and three reserved fields, each 16-bit signed and
// big-endian.
inline constexpr int RATING_ENTRY_SIZE = 21;
inline constexpr int RATING_NAME_SIZE = 13;
inline constexpr int RATING_FIELDS_OFFSET = 13;   // the rating, then the reserved fields
inline constexpr int RESERVED_FIELDS = 3;
inline constexpr int MAX_RATING_ENTRIES = 999;
inline constexpr const char* RATINGS_FILE = "ratings.dat";
// A file of a length no list has is kept under this suffix before the empty list replaces it.
inline constexpr const char* BAD_RATINGS_SUFFIX = ".bad";

enum class RatingsMode : uint8_t { CHOOSE_PLAYER = 0, STORE_RESULT = 1, SHOW_LIST = 2, RESORT = 3 };

// The whole file, for the length of one ratings call.
struct RatingList {
    std::vector<uint8_t> entries;   // entry_count x RATING_ENTRY_SIZE bytes, as in the file
    int16_t entry_count = 0;
    int16_t start_rating = 0;       // the year: a new player's rating
};

int16_t read_be16(const uint8_t* bytes);
void write_be16(uint8_t* bytes, int16_t value);
uint8_t* entry_bytes(RatingList& list, int index);
const uint8_t* entry_bytes(const RatingList& list, int index);
int16_t entry_rating(const RatingList& list, int index);

// Why a file of this length is no rating list ("7 bytes, not a whole number of 21-byte entries");
// empty when the list reads it (0 bytes being the empty list).
std::string rating_file_fault(long length);
// A missing file, or one whose length is no whole number of entries, becomes an empty list; the
// wrong-length file is kept under BAD_RATINGS_SUFFIX first. False when that could not be done.
bool repair_ratings_file(const char* file_name);
// The whole file; false when it cannot be read or its length is no whole number of entries.
bool load_rating_list(const char* file_name, RatingList& list);

// The typed name (13 bytes) goes in with the year as its rating, before the first entry rated below
// the year; a full list loses its last entry to make room. The new entry's position.
int add_player(RatingList& list, const uint8_t* name);
// One cocktail-shaker cycle, highest rating first: a forward pass and a backward pass, once.
void resort_ratings(RatingList& list);
