/*
 * Writes characters and colours straight into the memory of the text screen, through cell, which
 * checks no bounds, so callers must stay within the screen.
 */
#include "editor/text_cells.h"

#include "common/video_services.h"

namespace {

constexpr int COLUMNS = 80;

// A cell is two bytes, the character and then its attribute: row 1, column 2 starts at byte (80 +
// 2) * 2 = 164.
uint8_t* cell(int row, int column) { return text_memory() + (row * COLUMNS + column) * 2; }

}  // namespace

void put_character(int row, int column, uint8_t character) { cell(row, column)[0] = character; }

void put_text(const TextPlace& place)
{
    for (size_t i = 0; i < place.text.size(); ++i) {
        put_character(place.row, place.column + static_cast<int>(i), static_cast<uint8_t>(place.text[i]));
    }
}

void put_text(const TextPlace& place, uint8_t attribute)
{
    put_text(place);
    // Five characters at column 10 end at column 14; an empty text colours nothing, as its last
    // column lies before the first.
    set_attributes(place.row, place.column, place.column + static_cast<int>(place.text.size()) - 1, attribute);
}

void fill_cells(int first_row, int last_row, int first_column, int last_column, uint8_t character, uint8_t attribute)
{
    for (int row = first_row; row <= last_row; ++row) {
        for (int column = first_column; column <= last_column; ++column) {
            cell(row, column)[0] = character;
            cell(row, column)[1] = attribute;
        }
    }
}

void set_attributes(int row, int first_column, int last_column, uint8_t attribute)
{
    for (int column = first_column; column <= last_column; ++column) {
        cell(row, column)[1] = attribute;
    }
}
