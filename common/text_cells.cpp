#include "common/text_cells.h"

#include "common/video_services.h"
#include "platform/text_screen.h"

namespace {

uint8_t* cell(int column, int row) { return text_memory() + (row * TextScreen::COLUMNS + column) * 2; }

}  // namespace

void fill_text_screen(uint8_t character, uint8_t attribute)
{
    for (int row = 0; row < TextScreen::ROWS; ++row) {
        for (int column = 0; column < TextScreen::COLUMNS; ++column) {
            cell(column, row)[0] = character;
            cell(column, row)[1] = attribute;
        }
    }
}

void set_text_attributes(int first_column, int last_column, int first_row, int last_row, uint8_t attribute)
{
    for (int row = first_row; row <= last_row; ++row) {
        for (int column = first_column; column <= last_column; ++column) {
            cell(column, row)[1] = attribute;
        }
    }
}

void write_text_characters(int column, int row, std::string_view text)
{
    // Text memory runs on from one row into the next; past its last cell nothing is written.
    const int first = row * TextScreen::COLUMNS + column;
    for (size_t i = 0; i < text.size() && first + static_cast<int>(i) < TextScreen::COLUMNS * TextScreen::ROWS; ++i) {
        cell(column + static_cast<int>(i), row)[0] = static_cast<uint8_t>(text[i]);
    }
}
