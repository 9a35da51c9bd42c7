/*
 * Adds the offsets that SHAPE_CELLS lists for a shape and rotation to the pivot, and erases the
 * resulting cells through draw_cell; SHAPE_CELLS has no row for the bomb, so erase_piece branches
 * off before the lookup.
 */
#include "game/rules/piece_cells.h"

#include "game/rules/game_state.h"

PieceCells cells_at(uint8_t shape, uint8_t rotation, int column, int row)
{
    PieceCells cells{};
    for (int i = 0; i < PIECE_CELLS; ++i) {
        const CellOffset offset = SHAPE_CELLS[shape][rotation][i];
        cells[i] = {column + offset.column, row + offset.row};
    }
    return cells;
}

void erase_piece(GameState& gs, int player, int column, int row, uint8_t shape, uint8_t rotation)
{
    if (shape == BOMB_SHAPE) {
        draw_cell(gs, player, column, row, 0);
        return;
    }
    for (const Cell& cell : cells_at(shape, rotation, column, row)) {
        draw_cell(gs, player, cell.column, cell.row, 0);
    }
}
