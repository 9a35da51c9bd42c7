#pragma once

#include "game/ratings/rating_file.h"

inline constexpr int PRINT_PAGE_ENTRIES = 25;

// The whole list on printer 0, 25 entries a sheet, with a prompt between sheets; a printer that is
// not ready gets a message on the list screen instead. The caller redraws the screen afterwards.
void print_rating_list(const RatingList& list, const char* title);
