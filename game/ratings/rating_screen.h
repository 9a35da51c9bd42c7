#pragma once
#include <cstdint>
#include <string>

#include "game/ratings/rating_texts.h"

// What the list screen, the name entry and printing share on the text screen: the list's colours,
// its frame and the bottom row where messages blink.
inline constexpr uint8_t LIST_ATTRIBUTE = 0x71;     // blue on light grey
inline constexpr uint8_t CURSOR_ATTRIBUTE = 0x17;   // light grey on blue
inline constexpr uint8_t BLINKING = 0x80;
// Where the help line, the messages and the printing prompt go.
inline constexpr int BOTTOM_ROW = 24;
inline constexpr int BOTTOM_TEXT_COLUMN = 15;

// A double-line frame from (left, top) to (right, bottom), inclusive, its inside cleared; every cell
// gets the attribute.
void draw_box(int left, int top, int right, int bottom, uint8_t attribute);
// A text on the bottom row, blinking, for 2 seconds; the keys typed meanwhile are thrown away.
void show_message(const std::string& text);
void report_not_written(Language language);
