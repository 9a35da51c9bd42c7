#pragma once
#include <cstdint>
#include <string_view>

// Writing the 80 x 25 text screen cell by cell, as the editor's menus do.
struct TextPlace {
    int row;
    int column;
    std::string_view text;
};

// Characters only; the cells keep their attributes.
void put_text(const TextPlace& place);
// Characters and attributes.
void put_text(const TextPlace& place, uint8_t attribute);
// Every cell of the rectangle gets the character and the attribute.
void fill_cells(int first_row, int last_row, int first_column, int last_column, uint8_t character, uint8_t attribute);
// Attributes only; the cells keep their characters.
void set_attributes(int row, int first_column, int last_column, uint8_t attribute);
void put_character(int row, int column, uint8_t character);
