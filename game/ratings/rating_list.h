#pragma once
#include <cstdint>
#include <string>

#include "game/ratings/rating_file.h"
#include "game/ratings/rating_screen.h"
#include "game/ratings/rating_texts.h"

inline constexpr int LIST_PAGE_ENTRIES = 60;
inline constexpr int LIST_COLUMN_ENTRIES = 20;
// The whole list screen for the page from entry first: frame, title, the help line when choosing,
// up to 60 entries in three columns of 20.
void draw_list_page(const RatingList& list, RatingsMode mode, const char* title, int first);

// How the choosing screen ended: the chosen entry (-1: left with Esc), and whether the player added
// himself as that entry.
struct ListChoice {
    int position;
    bool added;
};
// The CHOOSE_PLAYER screen: a cursor over the names, F1 a new player, F2 printing.
ListChoice choose_from_list(RatingList& list, const char* title);
// The SHOW_LIST screen: browsing until Esc, Space or Enter.
void show_list_screen(const RatingList& list, const char* title);
