#pragma once
#include "game/simulated_player/piece_model.h"

struct GameState;

// The planner's knobs. The weights of a well's evaluation, per square of height, covered hole, step
// between columns, square above the goal line, square in the entry area and bonus square open to a
// bomb from above; what a removed row (it brings a bomb), a bomb, a tick of fall delay and a copied
// piece are worth in the race; how many of a shape's places are judged again with the next shape
// placed too.
struct PlannerKnobs {
    double height_weight = -0.51;
    double hole_weight = -0.36;
    double bump_weight = -0.18;
    double square_weight = -0.2;
    double entry_weight = -50;
    // Per row of a step between columns past cliff_rows, beside the bump weight: a person keeps
    // his stack from standing in towers and pits that only a long piece fits.
    double cliff_weight = 0;
    int cliff_rows = 3;
    double open_bonus_weight = 0.3;
    double row_value = 0.76;
    double bomb_value = 1.0;
    double fall_tick_value = 0.5;
    double copy_value = -0.3;
    int lookahead_choices = 6;
};

// A simulated player's choice of keys for his current piece, made from what the screen shows: both
// wells, both speeds, the bomb reserves and the next piece in the box. A shape goes where a board
// evaluation likes it best with the next piece placed well too; it is steered by turns and steps
// and dropped, never slid under an overhang. A bomb goes to the square whose loss, or whose bonus,
// helps most in the race against the neighbour: it is dropped down a column or stepped sideways
// into a square, and what a bonus would do is tried out by the game's own bonus rules on a copy of
// the game. misread: for a shape, 0 takes the best place; n the n-th best of those a column aside
// from it that look nearly as good, as an eye that misreads the well does.
Plan choose_plan(const GameState& gs, int player, const PieceTiming& timing, const PlannerKnobs& knobs,
                 int misread = 0);

// How good a well looks to the player who has to clear it: higher is better.
double board_value(const ModelWell& well, const PlannerKnobs& knobs);
