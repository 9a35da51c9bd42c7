/*
 * Draws the double-line frame and shows the short blinking messages of the ratings screens. A
 * message overwrites the bottom row and does not restore it, so a caller that goes on with the
 * screen has to redraw it.
 */
#include "game/ratings/rating_screen.h"

#include "common/system_services.h"
#include "common/text_cells.h"

namespace {

// Code page 866's double-line box characters.
constexpr uint8_t BOX_VERTICAL = 186;
constexpr uint8_t BOX_HORIZONTAL = 205;
constexpr uint8_t BOX_TOP_LEFT = 201;
constexpr uint8_t BOX_TOP_RIGHT = 187;
constexpr uint8_t BOX_BOTTOM_LEFT = 200;
constexpr uint8_t BOX_BOTTOM_RIGHT = 188;
constexpr int MESSAGE_SECONDS = 2;

}  // namespace

void draw_box(int left, int top, int right, int bottom, uint8_t attribute)
{
    // Character 0 clears the whole rectangle, edges included, before the frame is drawn over it.
    fill_text_cells(left, right, top, bottom, 0, attribute);
    for (int row = top; row < bottom; ++row) {
        put_text_character(left, row, BOX_VERTICAL);
        put_text_character(right, row, BOX_VERTICAL);
    }
    for (int column = left; column < right; ++column) {
        put_text_character(column, top, BOX_HORIZONTAL);
        put_text_character(column, bottom, BOX_HORIZONTAL);
    }
    // The corners go last, over the line characters that the loops put in three of them.
    put_text_character(left, top, BOX_TOP_LEFT);
    put_text_character(left, bottom, BOX_BOTTOM_LEFT);
    put_text_character(right, top, BOX_TOP_RIGHT);
    put_text_character(right, bottom, BOX_BOTTOM_RIGHT);
}

void show_message(const std::string& text)
{
    write_text_cells(BOTTOM_TEXT_COLUMN, BOTTOM_ROW, text, LIST_ATTRIBUTE | BLINKING);
    sleep_seconds(MESSAGE_SECONDS);
    // Flushing after the wait, not before it, keeps keys typed during the message from answering
    // the next read_key.
    flush_bios_keyboard();
}

void report_not_written(Language language) { show_message(fixed_text(NOT_WRITTEN, language)); }
