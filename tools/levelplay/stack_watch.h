#pragma once
#include <cstdint>

#include "game/simulated_player/piece_model.h"

struct GameState;

// The shape of one player's stack, taken from the screen each time a new piece of his enters: how
// high it stands, the highest column's lead over the rest of the well (a tower), the covered gaps
// the pieces left and the rows they removed. The neighbour's bonuses change a well too (a barter
// hands over his, a cut row or the lottery leaves a column standing): the figures are the well's.
struct StackWatch {
    int player = 0;
    int pieces = 0;              // new pieces seen, bombs too
    int rows_removed = 0;
    int holes_made = 0;          // covered gaps that a landing added
    int64_t height_sum = 0;      // of the highest column, in rows above the floor, over the pieces
    // The most rows a column stood above the middle of the well (StackShape::tower), while the
    // stack stood below the rows where new pieces appear.
    int tallest_tower = 0;
    // New pieces that found a tower of more than MOST_TOWER_ROWS reaching into those rows.
    int ceiling_towers = 0;
    // What the last new piece found.
    bool started = false;
    ModelWell well{};
    bool shape = false;          // the piece in play is a shape, not a bomb
};

// A person's stack has steps of a few rows; a column standing more rows than this above the middle
// of the well is a tower.
inline constexpr int MOST_TOWER_ROWS = 8;

// The stack's figures of one well.
struct StackShape {
    int highest = 0;   // the highest column, in rows above the floor
    // The highest of the eight inner columns, in rows above the median of the other seven (rounded
    // down): the outer two are where the neighbour's horns build walls.
    int tower = 0;
    int inner_highest = 0;   // the highest of the eight inner columns
    int holes = 0;     // empty cells with a square above them in their column
    int squares = 0;
};
StackShape stack_shape(const ModelWell& well);

// At every look at the screen, with the count of pieces the player has been given so far.
void watch_stack(StackWatch& watch, const GameState& gs, int pieces);
