#pragma once
#include <cstdint>
#include <string>

#include "game/ratings/rating_file.h"
#include "game/ratings/rating_texts.h"

inline constexpr int LIST_PAGE_ENTRIES = 60;
inline constexpr int LIST_COLUMN_ENTRIES = 20;
inline constexpr uint8_t LIST_ATTRIBUTE = 0x71;     // blue on light grey
inline constexpr uint8_t CURSOR_ATTRIBUTE = 0x17;   // light grey on blue
inline constexpr uint8_t BLINKING = 0x80;
// Where the help line, the messages and the printing prompt go.
inline constexpr int BOTTOM_ROW = 24;
inline constexpr int BOTTOM_TEXT_COLUMN = 15;

// A double-line frame from (left, top) to (right, bottom), inclusive, its inside cleared; every cell
// gets the attribute.
void draw_box(int left, int top, int right, int bottom, uint8_t attribute);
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

// A text on the bottom row, blinking, for 2 seconds; the keys typed meanwhile are thrown away.
void show_message(const std::string& text);
void report_not_written(Language language);
