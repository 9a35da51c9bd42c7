#pragma once
#include <cstdint>
#include <string_view>

// The text screens are written straight into text memory, cell by cell. Texts are fixed-width
// character arrays written at their full width; where a screen changes only the characters or only
// the attributes of cells, the other half of each cell is kept. Columns and rows count from 0, and
// ranges include both ends.
inline constexpr int TEXT_COLUMNS = 80;
inline constexpr int TEXT_ROWS = 25;

// A fixed text and its place, the form of every screen's table of texts.
struct ScreenText {
    int row;
    int column;
    std::string_view text;
};

void fill_text_screen(uint8_t character, uint8_t attribute);
void fill_text_cells(int first_column, int last_column, int first_row, int last_row, uint8_t character,
                     uint8_t attribute);
void set_text_attributes(int first_column, int last_column, int first_row, int last_row, uint8_t attribute);
// Characters only.
void write_text_characters(int column, int row, std::string_view text);
void put_text_character(int column, int row, uint8_t character);
// Characters and one attribute for all of them.
void write_text_cells(int column, int row, std::string_view text, uint8_t attribute);
void write_text(const ScreenText& text);
void write_text(const ScreenText& text, uint8_t attribute);
uint8_t text_character_at(int column, int row);
// The BIOS cursor on row 25, where it is not seen.
void hide_cursor();
