#pragma once
#include <cstdint>
#include <span>
#include <string>

// level.dat is a bare run of 241-byte records, one per level: 24 rows of 10 cell values, the
// bottom row of the well first, then the timer ticks between two fall steps.
inline constexpr int LEVEL_ROWS = 24;
inline constexpr int LEVEL_COLUMNS = 10;
inline constexpr int LEVEL_CELL_BYTES = LEVEL_ROWS * LEVEL_COLUMNS;
inline constexpr int LEVEL_FALL_TICKS_OFFSET = LEVEL_CELL_BYTES;
inline constexpr int LEVEL_RECORD_SIZE = LEVEL_CELL_BYTES + 1;
static_assert(LEVEL_RECORD_SIZE == 241);
inline constexpr int MAX_LEVELS = 99;

// Cell values 1..15 are coloured squares; these are the bonus squares. BONUS_INDEFINITE lives only
// in the file: loading a level turns it into one of the eight real kinds.
inline constexpr uint8_t BONUS_CUT_ROW = 100;
inline constexpr uint8_t BONUS_ACCELERATOR = 101;
inline constexpr uint8_t BONUS_THREE_BOMBS = 102;
inline constexpr uint8_t BONUS_HORNS = 103;
inline constexpr uint8_t BONUS_LOTTERY = 104;
inline constexpr uint8_t BONUS_TO_START = 105;
inline constexpr uint8_t BONUS_BARTER = 106;
inline constexpr uint8_t BONUS_XEROX = 107;
inline constexpr uint8_t BONUS_INDEFINITE = 108;

// Record row 0 is the bottom of the well, which is well row 23 (well rows count from the top).
constexpr int well_row_of_record_row(int record_row) { return LEVEL_ROWS - 1 - record_row; }
constexpr int level_cell_index(int record_row, int column) { return record_row * LEVEL_COLUMNS + column; }

// Why these bytes are no level set as the editor makes one: a length that is no whole number of
// records (the game would pass over the rest), more levels than the editor keeps, or a cell that is
// neither empty, a colour nor a bonus square ("level 2 holds the value 50, which is no square");
// empty for a level set.
std::string level_file_fault(std::span<const uint8_t> bytes);
