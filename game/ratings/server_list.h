#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "game/ratings/rating_file.h"

// The rating list a server keeps, as it sends it: the bytes of a rating file, highest rating first.
// The game shows it in its own rating list screen (show_list_screen) and prints it as its own list;
// only the entries are the server's. Nothing when the bytes are no list: not whole entries, or more
// than a rating file holds.
std::optional<RatingList> server_rating_list(std::span<const uint8_t> bytes, int16_t start_rating);
