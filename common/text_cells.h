#pragma once
#include <cstdint>
#include <string_view>

// The text screens are written straight into text memory, cell by cell. Texts are fixed-width
// character arrays written at their full width; only characters or only attributes are changed
// where a screen says so.
void fill_text_screen(uint8_t character, uint8_t attribute);
// Columns and rows inclusive.
void set_text_attributes(int first_column, int last_column, int first_row, int last_row, uint8_t attribute);
void write_text_characters(int column, int row, std::string_view text);

// A fixed text and its place, the form of every screen's table of texts.
struct ScreenText {
    int row;
    int column;
    std::string_view text;
};
