/*
 * Treats the text screen as rows of two-byte cells, character first and attribute second, so
 * either can be written without the other. Column 3 of row 2 starts at byte (2 x 80 + 3) x 2 =
 * 326. Nothing is clipped: characters past column 79 continue in the next row.
 */
#include "game/text_cells.h"

#include "common/video_services.h"

namespace {

uint8_t* cell(int column, int row) { return text_memory() + (row * TEXT_COLUMNS + column) * 2; }

}  // namespace

void put_character(int column, int row, uint8_t character) { cell(column, row)[0] = character; }

void put_characters(int column, int row, std::string_view characters)
{
    for (const char character : characters) {
        put_character(column++, row, static_cast<uint8_t>(character));
    }
}

void put_cells(int column, int row, std::string_view characters, uint8_t attribute)
{
    put_characters(column, row, characters);
    put_attributes(column, row, static_cast<int>(characters.size()), attribute);
}

void put_attributes(int column, int row, int count, uint8_t attribute)
{
    for (int i = 0; i < count; ++i) {
        cell(column + i, row)[1] = attribute;
    }
}

uint8_t character_at(int column, int row) { return cell(column, row)[0]; }

void hide_cursor() { set_cursor(0, TEXT_ROWS); }
