#pragma once
#include <cstdint>
#include <vector>

#include "server/store/rating_store.h"

// The server's list as the game's own rating file holds a list (ratings.dat): entry after entry,
// each 13 name bytes, then the rating and three reserved fields of 16 bits, big-endian, the
// reserved ones 0. The game shows it in its own rating list screen. At most the entries a rating
// file holds.
inline constexpr size_t LIST_FILE_ENTRY_BYTES = 21;
inline constexpr size_t LIST_FILE_MOST_ENTRIES = 999;
std::vector<uint8_t> list_file_of(const std::vector<ListEntry>& entries);
