#pragma once
#include <cstdint>
#include <string_view>

// Writing the text screen cell by cell, straight into its memory.
inline constexpr int TEXT_COLUMNS = 80;
inline constexpr int TEXT_ROWS = 25;

// The characters only: the cells keep their attributes.
void put_characters(int column, int row, std::string_view characters);
void put_character(int column, int row, uint8_t character);
// Characters and one attribute for all of them.
void put_cells(int column, int row, std::string_view characters, uint8_t attribute);
void put_attributes(int column, int row, int count, uint8_t attribute);
uint8_t character_at(int column, int row);
// The BIOS cursor on row 25, where it is not seen.
void hide_cursor();
