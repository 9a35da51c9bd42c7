#pragma once
#include <cstdint>

#include "common/level_record.h"
#include "common/screen.h"

// The look of one 16 x 14 cell of a well, shared by the game and the level editor.
inline constexpr int CELL_WIDTH = 16;
inline constexpr int CELL_HEIGHT = 14;
inline constexpr int CELL_ROW_BYTES = CELL_HEIGHT * BYTES_PER_LINE;   // 1120: one row of cells
static_assert(CELL_ROW_BYTES == 1120);

inline constexpr uint8_t BONUS_FIRST = BONUS_CUT_ROW;
inline constexpr int BONUS_KIND_COUNT = BONUS_INDEFINITE - BONUS_CUT_ROW;
static_assert(BONUS_KIND_COUNT == 8);

// One-bit pictures of 16 x 14 pixels: bytes 0..13 the left bytes of lines 0..13, 14..27 the right.
extern const uint8_t BONUS_SPRITES[BONUS_KIND_COUNT][28];
extern const uint8_t BOMB_ICON[28];
// The question mark of a BONUS_INDEFINITE square, which only the level editor and our review
// pictures show: the game turns every such square into a real kind before a well holds it.
extern const uint8_t INDEFINITE_SPRITE[28];

// Draws a cell value (0 empty, 1..99 a colour, 100 and above a bonus square, 108 with the question
// mark) into cell (column, row) of a board whose top-left byte is origin. Stores nothing anywhere.
void draw_cell_picture(int32_t origin, int column, int row, uint8_t value);
// The bomb ball, yellow on a cleared cell (planes 1..3 only).
void draw_bomb_picture(int32_t origin, int column, int row);
// A one-bit picture in the layout of BONUS_SPRITES, written into planes 1..3 of the cell: white
// over a bonus tile, yellow on black. The bomb and the bonus pictures are drawn so.
void draw_cell_sprite(int32_t origin, int column, int row, const uint8_t* picture);
