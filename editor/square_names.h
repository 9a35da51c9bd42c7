#pragma once
#include <array>
#include <cstdint>

// What the editor calls each square, shown 19 characters wide (padded with blanks).
inline constexpr int SQUARE_NAME_WIDTH = 19;
using SquareLabel = std::array<char, SQUARE_NAME_WIDTH + 1>;   // NUL-terminated for draw_text

// 0 "emptines", 1..15 "brick", 100..108 the bonus squares; blanks for any other value.
SquareLabel square_label(int value);
