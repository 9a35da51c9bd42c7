#pragma once
#include <array>
#include <cstdint>

// The 80 x 25 colour text screen: for each cell a character byte and an attribute byte, as in the
// text memory at B800:0000 (cell (x, y) at byte (80y + x) * 2). Attribute bits 0..3 are the
// foreground colour, bits 4..6 the background, bit 7 makes the character blink.
class TextScreen {
public:
    static constexpr int COLUMNS = 80;
    static constexpr int ROWS = 25;
    static constexpr int BYTES = COLUMNS * ROWS * 2;

    uint8_t* memory() { return memory_.data(); }
    const uint8_t* memory() const { return memory_.data(); }
    uint8_t character(int column, int row) const { return memory_[(row * COLUMNS + column) * 2]; }
    uint8_t attribute(int column, int row) const { return memory_[(row * COLUMNS + column) * 2 + 1]; }
    void put(int column, int row, uint8_t character, uint8_t attribute);

    // The BIOS cursor. On row 25 or below it is off the screen and not seen.
    void set_cursor(int column, int row) { cursor_column_ = column; cursor_row_ = row; }
    int cursor_column() const { return cursor_column_; }
    int cursor_row() const { return cursor_row_; }

    // What a mode set leaves: blanks in grey on black.
    void clear();

private:
    std::array<uint8_t, BYTES> memory_{};
    int cursor_column_ = 0;
    int cursor_row_ = 0;
};
