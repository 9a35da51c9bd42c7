/*
 * Draws a box of numbers and lets the arrow keys move a highlight until Enter or Esc ends it.
 * Positions count from 0 and the numbers shown from 1. number_row and number_column turn a
 * position into cells for both drawing and marking, so the two stay aligned.
 */
#include "editor/number_dialog.h"

#include <array>

#include "common/system_services.h"
#include "common/video_services.h"
#include "common/bios_keys.h"
#include "common/text_cells.h"
#include "editor/editor_options.h"

namespace {

constexpr uint8_t DIALOG_ATTRIBUTE = 0x2F;      // white on green
// Indexed by the readable_colours option: blue on green, or white on red.
constexpr std::array<uint8_t, 2> HIGHLIGHT_ATTRIBUTES = {0x21, 0x4F};
constexpr int FIRST_ROW = 12;
constexpr int LAST_ROW = 24;
constexpr int FIRST_COLUMN = 47;
constexpr int LAST_COLUMN = 79;
constexpr int PROMPT_COLUMN = 59;
constexpr int FIRST_NUMBER_ROW = 14;
constexpr int FIRST_NUMBER_COLUMN = 49;
constexpr int NUMBERS_PER_ROW = 10;

int number_row(int position) { return FIRST_NUMBER_ROW + position / NUMBERS_PER_ROW; }
// Three columns a number: two digits and a gap. Position 41, the number 42, is in row 14 + 4 = 18
// and column 49 + 3 = 52.
int number_column(int position) { return FIRST_NUMBER_COLUMN + 3 * (position % NUMBERS_PER_ROW); }

void draw_number(int position)
{
    const int number = position + 1;
    put_text_character(number_column(position), number_row(position), number < 10 ? 0 : static_cast<uint8_t>('0' + number / 10));
    put_text_character(number_column(position) + 1, number_row(position), static_cast<uint8_t>('0' + number % 10));
}

void mark_number(int position, uint8_t attribute)
{
    set_text_attributes(number_column(position), number_column(position) + 1, number_row(position), number_row(position),
                        attribute);
}

// Up and Down move by a row of ten, Left and Right by one; none of them leaves the numbers.
int moved(int position, int count, uint8_t scan)
{
    switch (scan) {
    case SCAN_UP:
        return position > NUMBERS_PER_ROW - 1 ? position - NUMBERS_PER_ROW : position;
    case SCAN_DOWN:
        // Down stays put when the row below is too short: with 12 numbers it takes position 1 to
        // 11 but leaves position 2 alone, as 12 is past the end.
        return position + NUMBERS_PER_ROW <= count - 1 ? position + NUMBERS_PER_ROW : position;
    case SCAN_LEFT:
        return position > 0 ? position - 1 : position;
    case SCAN_RIGHT:
        return position < count - 1 ? position + 1 : position;
    default:
        return position;
    }
}

}  // namespace

// count must be at least 1, as Enter returns position 0 without checking it.
int choose_number(int count, std::string_view prompt)
{
    fill_text_cells(FIRST_COLUMN, LAST_COLUMN, FIRST_ROW, LAST_ROW, 0, DIALOG_ATTRIBUTE);
    write_text({FIRST_ROW, PROMPT_COLUMN, prompt});
    for (int position = 0; position < count; ++position) {
        draw_number(position);
    }
    int position = 0;
    for (;;) {
        hide_cursor();
        mark_number(position, HIGHLIGHT_ATTRIBUTES[editor_options().readable_colours]);
        flush_keyboard_dos();
        const uint16_t key = read_key();
        if (key_character(key) == CHAR_ESC) {
            return -1;
        }
        if (key_character(key) == CHAR_ENTER) {
            return position;
        }
        // Takes the highlight off the old position before it changes; otherwise both numbers would
        // stay marked.
        mark_number(position, DIALOG_ATTRIBUTE);
        if (is_extended(key)) {
            position = moved(position, count, key_scan(key));
        }
    }
}
