#pragma once
#include <array>
#include <cstdint>

#include "game/simulated_player/player_pace.h"
#include "game/rules/well_grid.h"

struct GameState;

// One well as a simulated player sees it while he plans: the cells column by column as in WellGrid,
// the floor row included, without his own falling piece.
using ModelWell = std::array<uint8_t, WELL_COLUMNS * WELL_ROWS>;
constexpr int model_index(int column, int row) { return column * WELL_ROWS + row; }
inline bool model_occupied(const ModelWell& well, int column, int row) { return well[model_index(column, row)] != 0; }
ModelWell model_well(const GameState& gs, int player);
// The player's shape is drawn where its pivot and rotation say. Not so for a moment while the game
// moves it: the squares have moved, the pivot not yet. A bomb is never in the well.
bool piece_in_place(const GameState& gs, int player);

enum class PlanKey : uint8_t { NONE = 0, ROTATE = 1, LEFT = 2, RIGHT = 3, DROP = 4 };

// The keys for one piece: its turns first, then its steps sideways, then the last key: the drop,
// or, for a bomb, one step sideways into a square once the bomb has fallen to side_row.
struct Plan {
    int rotations = 0;
    int shifts = 0;     // negative to the left
    int side_row = -1;
    int side_step = 0;  // -1 or +1 for a sideways strike; 0 ends with the drop
};
// The key the plan wants after keys_done of its keys, for a piece whose pivot is in the given row;
// NONE while a sideways strike waits for its row, and once the plan is played.
PlanKey due_key(const Plan& plan, int keys_done, int piece_row);

// The clock of one player's piece as he sees it: it falls a row every fall_ticks + 1 ticks.
struct PieceTiming {
    int now = 0;          // the tick the plan starts in
    int deadline = 0;     // the piece falls in the first tick after it
    int fall_ticks = 0;
    int key_budget = 0;   // what the player may spend in tick now (player_pace.h)
    PlayerPace pace{};
};

struct PiecePlace {
    int column = 0;
    int row = 0;
    uint8_t rotation = 0;
    bool operator==(const PiecePlace&) const = default;
};

// What playing a plan comes to: where a shape rests, or what a bomb struck (none when it left the
// well at the bottom) and the cell it struck from.
struct ModelLanding {
    bool valid = false;   // false: the piece was still falling after a long time
    PiecePlace place{};
    bool hit = false;
    int target_column = 0;
    int target_row = 0;
    int ticks = 0;        // from now until it came to rest
};
// The plan played by the rules of the piece operations, the piece falling by the timing meanwhile.
ModelLanding play_plan(const ModelWell& well, uint8_t shape, PiecePlace from, const Plan& plan, PieceTiming timing);
// The cells of the shape at the place lie inside the walls and are empty.
bool piece_fits(const ModelWell& well, uint8_t shape, PiecePlace place);
// Puts the shape's cells into the well in its colour.
void place_shape(ModelWell& well, uint8_t shape, PiecePlace place);
// Removes the full visible rows as the landing does; returns how many went.
int remove_model_rows(ModelWell& well);
