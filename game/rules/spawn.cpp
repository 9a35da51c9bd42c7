/*
 * Brings the next piece into a well. spawn_piece settles the shape first, then tests the entry
 * cells, and only then sets the pivot and draws; the other functions wrap it for callers that
 * ignore its result or may have a bomb to enter instead.
 */
#include "game/rules/spawn.h"

#include "game/rules/game_state.h"
#include "game/rules/random.h"

uint8_t spawn_piece(GameState& gs, int player)
{
    // This precedes the test, so even a blocked spawn has used up a copy or taken the shared next
    // shape.
    if (gs.copies[player] != 0) {
        --gs.copies[player];
    } else {
        gs.shape[player] = gs.next_shape;
        gs.next_shape = static_cast<uint8_t>(random_below(gs, SHAPE_COUNT));
        draw_preview(gs, gs.next_shape);
    }
    const uint8_t shape = gs.shape[player];
    const SpawnPlace place = SPAWN_TABLE[shape];
    const ShapeCells& cells = SHAPE_CELLS[shape][place.rotation];
    // A T enters at (4, 2) in rotation 2, so (3, 1), (4, 1), (5, 1) and (4, 2) must be empty.
    for (const CellOffset& offset : cells) {
        if (is_occupied(gs.wells.at(player, place.column + offset.column, place.row + offset.row))) {
            return SPAWN_BLOCKED;
        }
    }
    gs.piece_column[player] = place.column;
    gs.piece_row[player] = place.row;
    gs.rotation[player] = place.rotation;
    for (const CellOffset& offset : cells) {
        draw_cell(gs, player, place.column + offset.column, place.row + offset.row, SHAPE_COLOURS[shape]);
    }
    return SPAWN_PLACED;
}

void spawn_piece_or_top_out(GameState& gs, int player)
{
    // spawn_piece stands first in the condition so that it runs even when a player is already
    // noted.
    if (spawn_piece(gs, player) == SPAWN_BLOCKED && gs.topped_out_player == NO_PLAYER) {
        gs.topped_out_player = static_cast<int8_t>(player);
    }
}

void enter_bomb(GameState& gs, int player)
{
    gs.shape[player] = BOMB_SHAPE;
    gs.piece_column[player] = BOMB_ENTRY_COLUMN;
    gs.piece_row[player] = BOMB_ENTRY_ROW;
}

void replace_thrown_away_piece(GameState& gs, int player)
{
    if (gs.bombs[player] == 0) {
        spawn_piece_or_top_out(gs, player);
    } else {
        --gs.bombs[player];
        enter_bomb(gs, player);
    }
}

void draw_preview(GameState& gs, uint8_t shape)
{
    // The whole box is emptied first, since the previous shape may have covered cells the new one
    // does not.
    for (int row = 0; row < PREVIEW_ROWS; ++row) {
        for (int column = 0; column < PREVIEW_COLUMNS; ++column) {
            draw_cell(gs, PREVIEW_BOARD, column, row, 0);
        }
    }
    if (shape >= SHAPE_COUNT) {
        return;
    }
    for (const CellOffset& offset : PREVIEW_CELLS[shape]) {
        draw_cell(gs, PREVIEW_BOARD, offset.column, offset.row, SHAPE_COLOURS[shape]);
    }
}
