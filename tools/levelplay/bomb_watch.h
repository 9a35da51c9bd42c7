#pragma once
#include <array>
#include <vector>

#include "common/well_cell.h"
#include "game/simulated_player/piece_model.h"

struct GameState;

// Which bonus squares the players' bombs set off, told from what the screen shows from one look to
// the next: a bomb that stood beside or above a bonus square, and the square gone.
struct BombWatch {
    struct Sight {
        std::array<ModelWell, 2> wells{};   // without the pieces in play
        std::array<bool, 2> bomb{};
        std::array<int, 2> column{}, row{};
    };
    bool started = false;
    bool seen = false;   // a look with both pieces in place
    Sight last;
    std::array<uint8_t, 2 * WELL_COLUMNS * WELL_ROWS> last_cells{};
    std::array<int, 6> last_pieces{};

    // The level's bonus squares as loaded, row by row from the top, left to right: column and value.
    std::vector<std::array<int, 2>> squares;
    std::vector<int> fires;   // how often a bomb set off a square of that value in that column
    // Every bonus set off, by kind, the lottery's new squares included.
    std::array<int, BONUS_KIND_COUNT> kind_fires{};
};

// At every look at the screen. The first look takes the level's squares from level_buffer as the
// level start left it, its "indefinite" squares resolved.
void watch_bombs(BombWatch& watch, const GameState& gs);
