/*
 * Writes the text screens by turning each column and row into an address in text memory. The fill,
 * text and attribute functions all go through one bounds-checked lookup, so they need no clipping
 * of their own. Character and attribute are stored separately, which lets a caller change one and
 * keep the other.
 */
#include "common/text_cells.h"

#include "common/video_services.h"

namespace {

constexpr int TEXT_CELLS = TEXT_COLUMNS * TEXT_ROWS;

// Text memory runs on from one row into the next; past its last cell nothing is written.
uint8_t* cell(int column, int row)
{
    // Writable and two bytes long, so a caller can store either half of a cell without a check.
    // Only the index is tested: column 80 of row 0 is index 80, the first cell of row 1, while row
    // 25 starts at 2000 and lands here.
    static uint8_t beyond[2] = {};
    const int index = row * TEXT_COLUMNS + column;
    return index >= 0 && index < TEXT_CELLS ? text_memory() + index * 2 : beyond;
}

}  // namespace

void fill_text_cells(int first_column, int last_column, int first_row, int last_row, uint8_t character,
                     uint8_t attribute)
{
    for (int row = first_row; row <= last_row; ++row) {
        for (int column = first_column; column <= last_column; ++column) {
            cell(column, row)[0] = character;
            cell(column, row)[1] = attribute;
        }
    }
}

void fill_text_screen(uint8_t character, uint8_t attribute)
{
    fill_text_cells(0, TEXT_COLUMNS - 1, 0, TEXT_ROWS - 1, character, attribute);
}

void set_text_attributes(int first_column, int last_column, int first_row, int last_row, uint8_t attribute)
{
    for (int row = first_row; row <= last_row; ++row) {
        for (int column = first_column; column <= last_column; ++column) {
            cell(column, row)[1] = attribute;
        }
    }
}

void put_text_character(int column, int row, uint8_t character) { cell(column, row)[0] = character; }

void write_text_characters(int column, int row, std::string_view text)
{
    for (const char character : text) {
        put_text_character(column++, row, static_cast<uint8_t>(character));
    }
}

void write_text_cells(int column, int row, std::string_view text, uint8_t attribute)
{
    write_text_characters(column, row, text);
    // The range includes its last column, hence the - 1; an empty text gives a last column before
    // the first, and nothing is coloured.
    set_text_attributes(column, column + static_cast<int>(text.size()) - 1, row, row, attribute);
}

void write_text(const ScreenText& text) { write_text_characters(text.column, text.row, text.text); }

void write_text(const ScreenText& text, uint8_t attribute)
{
    write_text_cells(text.column, text.row, text.text, attribute);
}

uint8_t text_character_at(int column, int row) { return cell(column, row)[0]; }

void hide_cursor() { set_cursor(0, TEXT_ROWS); }
