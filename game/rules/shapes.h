#pragma once
#include <array>
#include <cstdint>

// The seven shapes and the bomb as tables: their cells, colours and turns, and what a move reports.
inline constexpr uint8_t SHAPE_I = 0;
inline constexpr uint8_t SHAPE_O = 1;
inline constexpr uint8_t SHAPE_T = 2;
inline constexpr uint8_t SHAPE_J = 3;
inline constexpr uint8_t SHAPE_L = 4;
inline constexpr uint8_t SHAPE_Z = 5;
inline constexpr uint8_t SHAPE_S = 6;
inline constexpr int SHAPE_COUNT = 7;   // the four-square shapes; the bomb comes after them
inline constexpr int PIECE_CELLS = 4;
inline constexpr int ROTATIONS = 4;

enum class MoveResult : uint8_t { MOVE_DONE = 0, MOVE_BLOCKED = 1, MOVE_AT_WALL = 2 };

struct CellOffset {
    int8_t column;
    int8_t row;   // rows grow downwards
};
using ShapeCells = std::array<CellOffset, PIECE_CELLS>;

// The cells of each shape in each rotation, as offsets from the pivot; every rotation holds (0, 0),
// so the pivot is always a cell of the piece. The bomb is its pivot alone.
// I, Z and S only ever alternate between rotations 0 and 1; their rotations 2 and 3 repeat those
// two and are never reached.
inline constexpr std::array<std::array<ShapeCells, ROTATIONS>, SHAPE_COUNT> SHAPE_CELLS = {{
    {{{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{{0, 0}, {0, 1}, {0, 2}, {0, 3}}}}},
    {{{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}}},
    {{{{{0, 0}, {-1, 1}, {0, 1}, {1, 1}}},
      {{{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}}},
      {{{-1, -1}, {0, -1}, {1, -1}, {0, 0}}},
      {{{0, 0}, {1, -1}, {1, 0}, {1, 1}}}}},
    {{{{{0, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {{{0, 0}, {-1, 0}, {-1, 1}, {-1, 2}}},
      {{{-2, -1}, {-1, -1}, {0, -1}, {0, 0}}},
      {{{0, 0}, {1, 0}, {1, -1}, {1, -2}}}}},
    {{{{{0, 0}, {0, 1}, {-1, 1}, {-2, 1}}},
      {{{0, 0}, {-1, 0}, {-1, -1}, {-1, -2}}},
      {{{0, -1}, {1, -1}, {2, -1}, {0, 0}}},
      {{{0, 0}, {1, 0}, {1, 1}, {1, 2}}}}},
    {{{{{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
      {{{0, 0}, {0, 1}, {-1, 1}, {-1, 2}}},
      {{{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
      {{{0, 0}, {0, 1}, {-1, 1}, {-1, 2}}}}},
    {{{{{-1, 0}, {0, 0}, {-2, 1}, {-1, 1}}},
      {{{0, 0}, {0, -1}, {-1, -1}, {-1, -2}}},
      {{{-1, 0}, {0, 0}, {-2, 1}, {-1, 1}}},
      {{{0, 0}, {0, -1}, {-1, -1}, {-1, -2}}}}},
}};

inline constexpr std::array<uint8_t, SHAPE_COUNT> SHAPE_COLOURS = {9, 12, 3, 5, 2, 10, 7};

// A quarter turn counter-clockwise: the new rotation and how far the pivot moves. The shifts of
// each cycle add up to zero, so a piece turned all the way round is back where it started.
struct RotationStep {
    uint8_t next_rotation;
    int8_t column_shift;
    int8_t row_shift;
};
inline constexpr std::array<std::array<RotationStep, ROTATIONS>, SHAPE_COUNT + 1> ROTATION_STEPS = {{
    {{{1, +1, -1}, {0, -1, +1}, {2, 0, 0}, {3, 0, 0}}},          // I
    {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},              // O
    {{{3, -1, +1}, {0, -1, -1}, {1, +1, -1}, {2, +1, +1}}},      // T
    {{{3, 0, +2}, {0, -2, 0}, {1, 0, -2}, {2, +2, 0}}},          // J
    {{{3, -2, 0}, {0, 0, -2}, {1, +2, 0}, {2, 0, +2}}},          // L
    {{{1, +2, 0}, {0, -2, 0}, {2, 0, 0}, {3, 0, 0}}},            // Z
    {{{1, 0, +2}, {0, 0, -2}, {2, 0, 0}, {3, 0, 0}}},            // S
    {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},              // the bomb
}};
