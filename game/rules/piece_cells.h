#pragma once
#include <array>
#include <cstdint>

#include "game/rules/shapes.h"

struct GameState;

// A piece's squares in the well, where its pivot stands.
struct Cell {
    int column;
    int row;
    bool operator==(const Cell&) const = default;
};
using PieceCells = std::array<Cell, PIECE_CELLS>;

PieceCells cells_at(uint8_t shape, uint8_t rotation, int column, int row);
// Empties the cells of a piece that is thrown away (for the bomb, its pivot cell).
void erase_piece(GameState& gs, int player, int column, int row, uint8_t shape, uint8_t rotation);
