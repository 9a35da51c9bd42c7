#pragma once
#include <array>
#include <cstdint>

#include "game/rules/shapes.h"

struct GameState;

struct SpawnPlace {
    int8_t column;
    int8_t row;
    uint8_t rotation;
};
// Where each shape enters its well. From these places no sequence of turns and falls ever takes a
// cell above row 0.
inline constexpr std::array<SpawnPlace, SHAPE_COUNT> SPAWN_TABLE = {{
    {3, 1, 0}, {4, 0, 0}, {4, 2, 2}, {5, 2, 2}, {3, 2, 2}, {3, 0, 0}, {5, 0, 0},
}};
inline constexpr int BOMB_ENTRY_COLUMN = 4;
inline constexpr int BOMB_ENTRY_ROW = 0;

// The next shape as shown in the 4 x 2 box (board PREVIEW_BOARD).
inline constexpr std::array<std::array<CellOffset, PIECE_CELLS>, SHAPE_COUNT> PREVIEW_CELLS = {{
    {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    {{{0, 0}, {1, 0}, {2, 0}, {1, 1}}},
    {{{0, 0}, {0, 1}, {1, 1}, {2, 1}}},
    {{{2, 0}, {0, 1}, {1, 1}, {2, 1}}},
    {{{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
    {{{1, 0}, {2, 0}, {0, 1}, {1, 1}}},
}};
inline constexpr int PREVIEW_COLUMNS = 4;
inline constexpr int PREVIEW_ROWS = 2;

inline constexpr uint8_t SPAWN_PLACED = 0;
inline constexpr uint8_t SPAWN_BLOCKED = 1;

// The player's next piece: a copy of his current shape while he has copies, else the shared
// next_shape, which is then drawn anew and shown in the box. Blocked when an entry cell is taken:
// then nothing is drawn and the pivot and rotation stay those of the previous piece.
uint8_t spawn_piece(GameState& gs, int player);
// For the places that do not look at spawn_piece's result (the level start, a well refilled from
// the level, an exchange of wells): a blocked piece tops its player out as at a landing, noted in
// topped_out_player for the play loop unless a player was noted before.
void spawn_piece_or_top_out(GameState& gs, int player);
// The next piece is a bomb: it enters at (4, 0) untested and is first drawn on its first move.
void enter_bomb(GameState& gs, int player);
// After a piece was thrown away (a refill from the level, an exchange of wells): a bomb while
// bombs are left, taking one off, else a new shape.
void replace_thrown_away_piece(GameState& gs, int player);
// Shapes outside 0..6 leave the box empty.
void draw_preview(GameState& gs, uint8_t shape);
