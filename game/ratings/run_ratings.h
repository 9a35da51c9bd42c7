#pragma once
#include <cstdint>

#include "game/ratings/rating_file.h"
#include "game/rules/player_record.h"

// What run_ratings reports.
inline constexpr int8_t RATINGS_DONE = 0;          // in CHOOSE_PLAYER: an entry was chosen or added
inline constexpr int8_t RATINGS_LEFT = -1;         // CHOOSE_PLAYER left with Esc
inline constexpr int8_t RATINGS_NOT_WRITTEN = -2;  // the file could not be written; the screen said so

// One ratings call: opens the file, does the mode's work on the player's record, writes the file
// where the mode changes it, and keeps nothing. title is the list screen's 17-character title.
int8_t run_ratings(PlayerRecord& record, RatingsMode mode, const char* title, const char* file_name);
