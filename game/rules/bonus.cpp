#include "game/rules/bonus.h"

#include <array>

#include "common/well_cell.h"
#include "game/rules/counters.h"
#include "game/rules/game_state.h"
#include "game/rules/indicators.h"
#include "game/rules/piece_cells.h"
#include "game/rules/random.h"
#include "game/rules/spawn.h"

namespace {

constexpr uint8_t HORN_COLOUR = 9;
constexpr int LOTTERY_FIRST_ROW = 11;
constexpr int16_t LOTTERY_ROW_SPAN = 11;   // rows 11..21
constexpr int16_t LOTTERY_KINDS = 7;       // the lottery never places a Xerox square
constexpr int PIECE_HEIGHT_ABOVE_PIVOT = 3;

int neighbour_of(int player) { return 1 - player; }

// The destroyed square's row goes; everything above it comes down one row. No bombs are earned.
void cut_row(GameState& gs, int player, int hit_row)
{
    for (int row = hit_row; row >= 1; --row) {
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            redraw_cell(gs, player, column, row, gs.wells.at(player, column, row - 1));
        }
    }
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        draw_cell(gs, player, column, 0, 0);
    }
}

// Fewer ticks fall faster. A neighbour already at 0 cannot go faster, so the firing player's own
// pieces slow down instead.
void accelerator(GameState& gs, int player, int)
{
    const int neighbour = neighbour_of(player);
    if (gs.fall_ticks[neighbour] > 0) {
        --gs.fall_ticks[neighbour];
    } else {
        ++gs.fall_ticks[player];
    }
    if (gs.fall_ticks[neighbour] > 3) {
        --gs.fall_ticks[neighbour];
    }
    if (gs.fall_ticks[neighbour] > 5) {
        --gs.fall_ticks[neighbour];
    }
    draw_speed(gs);
}

// The bomb that fired it is still counted and goes with the landing that follows.
void three_bombs(GameState& gs, int player, int)
{
    gs.bombs[player] = static_cast<int16_t>(gs.bombs[player] + 3);
    draw_bomb_reserve(gs, player);
}

// Walls in the neighbour's well down both sides, over whatever the outer cells held; a row whose
// inner cells are all taken keeps its outer cells.
void horns(GameState& gs, int player, int)
{
    const int neighbour = neighbour_of(player);
    for (int row = 0; row < VISIBLE_ROWS; ++row) {
        bool inner_gap = false;
        for (int column = 1; column <= WELL_COLUMNS - 2; ++column) {
            inner_gap = inner_gap || !is_occupied(gs.wells.at(neighbour, column, row));
        }
        if (inner_gap) {
            redraw_cell(gs, neighbour, 0, row, HORN_COLOUR);
            redraw_cell(gs, neighbour, WELL_COLUMNS - 1, row, HORN_COLOUR);
        }
    }
}

// The falling piece's cells in the rows from its pivot up to three above hold the pivot's colour,
// so a cell of that value there is refused (for a bomb, whose pivot cell is empty, an empty cell).
// A new square must not complete its row either.
bool lottery_refuses(const GameState& gs, int well, int column, int row)
{
    const int pivot_row = gs.piece_row[well];
    const uint8_t pivot_value = gs.wells.at(well, gs.piece_column[well], pivot_row);
    if (row >= pivot_row - PIECE_HEIGHT_ABOVE_PIVOT && row <= pivot_row &&
        gs.wells.at(well, column, row) == pivot_value) {
        return true;
    }
    for (int other = 0; other < WELL_COLUMNS; ++other) {
        if (other != column && !is_occupied(gs.wells.at(well, other, row))) {
            return false;
        }
    }
    return true;
}

// Returns false when no acceptable cell turned up within the bound.
bool place_lottery_square(GameState& gs, int well)
{
    for (int attempt = 0; attempt < LOTTERY_ATTEMPTS; ++attempt) {
        const int column = random_below(gs, WELL_COLUMNS);
        const int row = LOTTERY_FIRST_ROW + random_below(gs, LOTTERY_ROW_SPAN);
        if (!lottery_refuses(gs, well, column, row)) {
            redraw_cell(gs, well, column, row, static_cast<uint8_t>(BONUS_FIRST + random_below(gs, LOTTERY_KINDS)));
            return true;
        }
    }
    return false;
}

void lottery(GameState& gs, int, int)
{
    std::array<bool, 2> given_up{};
    for (int round = 0; round < LOTTERY_ROUNDS; ++round) {
        for (int well = 0; well < 2; ++well) {
            if (!given_up[well]) {
                given_up[well] = !place_lottery_square(gs, well);
            }
        }
    }
}

// Carried out at the play loop's next check; a later request replaces this one.
void to_start(GameState& gs, int player, int) { gs.reset_well_player = static_cast<int8_t>(neighbour_of(player)); }

// The wells change hands; speeds, the level record and the scores stay. The firing player gets his
// next piece from the landing that follows his bomb.
void barter(GameState& gs, int player, int)
{
    const int neighbour = neighbour_of(player);
    for (int p = 0; p < 2; ++p) {
        erase_piece(gs, p, gs.piece_column[p], gs.piece_row[p], gs.shape[p], gs.rotation[p]);
    }
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        for (int row = 0; row < VISIBLE_ROWS; ++row) {
            const uint8_t left = gs.wells.at(0, column, row);
            redraw_cell(gs, 0, column, row, gs.wells.at(1, column, row));
            redraw_cell(gs, 1, column, row, left);
        }
    }
    // The neighbour's piece was thrown away; a last bomb goes with it.
    if (gs.bombs[neighbour] == 1) {
        gs.bombs[neighbour] = 0;
    }
    replace_thrown_away_piece(gs, neighbour);
    draw_bomb_reserve(gs, player);
    draw_bomb_reserve(gs, neighbour);
}

// A neighbour playing bombs cannot copy his shape: he gets more bombs instead.
void xerox(GameState& gs, int player, int)
{
    const int neighbour = neighbour_of(player);
    if (gs.shape[neighbour] != BOMB_SHAPE) {
        gs.copies[neighbour] = static_cast<int8_t>(gs.copies[neighbour] + XEROX_COPIES);
    } else {
        gs.bombs[neighbour] = static_cast<int16_t>(gs.bombs[neighbour] + XEROX_COPIES);
        draw_bomb_reserve(gs, neighbour);
    }
}

using BonusEffect = void (*)(GameState&, int player, int hit_row);
// In the order of the kinds, BONUS_CUT_ROW - 100 to BONUS_XEROX - 100.
constexpr std::array<BonusEffect, BONUS_KIND_COUNT> BONUS_EFFECTS = {
    cut_row, accelerator, three_bombs, horns, lottery, to_start, barter, xerox,
};

}  // namespace

void fire_bonus(GameState& gs, int player, int kind, int hit_row)
{
    if (kind >= 0 && kind < BONUS_KIND_COUNT) {
        BONUS_EFFECTS[kind](gs, player, hit_row);
    }
}
