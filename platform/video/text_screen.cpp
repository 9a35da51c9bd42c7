/*
 * Fills the text memory two bytes a cell, character first; a put outside the screen is dropped, so
 * it cannot run into another row.
 */
#include "platform/video/text_screen.h"

void TextScreen::put(int column, int row, uint8_t character, uint8_t attribute)
{
    if (column < 0 || column >= COLUMNS || row < 0 || row >= ROWS) {
        return;
    }
    memory_[(row * COLUMNS + column) * 2] = character;
    memory_[(row * COLUMNS + column) * 2 + 1] = attribute;
}

void TextScreen::clear()
{
    for (int cell = 0; cell < COLUMNS * ROWS; ++cell) {
        memory_[cell * 2] = ' ';
        memory_[cell * 2 + 1] = 0x07;
    }
    cursor_column_ = 0;
    cursor_row_ = 0;
}
