#include "game/rules/landing.h"

#include <array>

#include "game/rules/game_state.h"
#include "game/rules/indicators.h"
#include "game/rules/level_loader.h"
#include "game/rules/pieces.h"
#include "game/rules/spawn.h"

namespace {

constexpr uint8_t FLASH_COLOUR = 15;

bool is_row_full(const GameState& gs, int player, int row)
{
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        if (!is_occupied(gs.wells.at(player, column, row))) {
            return false;
        }
    }
    return true;
}

// Nothing is tested or drawn for a bomb here; for a new shape, no room ends the level.
LandingOutcome next_piece(GameState& gs, int player)
{
    if (gs.bombs[player] != 0) {
        enter_bomb(gs, player);
    } else if (spawn_piece(gs, player) == SPAWN_BLOCKED) {
        return LandingOutcome::LAND_TOPPED_OUT;
    }
    draw_bomb_reserve(gs, player);
    return LandingOutcome::LAND_CONTINUE;
}

LandingOutcome land_by_gravity(GameState& gs, int player)
{
    if (gs.bombs[player] > 0) {
        --gs.bombs[player];
    }
    gs.bombs[player] = static_cast<int16_t>(gs.bombs[player] + remove_full_rows(gs, player));
    if (is_well_cleared(gs, player)) {
        return LandingOutcome::LAND_CLEARED;
    }
    return next_piece(gs, player);
}

// A bomb that went off removes no rows and tests no clear zone here: the play loop tests both
// wells in every pass.
LandingOutcome land_forced(GameState& gs, int player)
{
    if (gs.bombs[player] == 0) {
        gs.bombs[player] = remove_full_rows(gs, player);
        if (is_well_cleared(gs, player)) {
            return LandingOutcome::LAND_CLEARED;
        }
    } else {
        --gs.bombs[player];
    }
    return next_piece(gs, player);
}

}  // namespace

LandingOutcome land_piece(GameState& gs, int player, LandingPath path)
{
    return path == LandingPath::LANDING_GRAVITY ? land_by_gravity(gs, player) : land_forced(gs, player);
}

uint8_t remove_full_rows(GameState& gs, int player)
{
    // A level design, or a well refilled from it, may hold any number of full rows at once.
    std::array<int, VISIBLE_ROWS> full_rows{};
    int count = 0;
    for (int row = VISIBLE_ROWS - 1; row >= 0; --row) {
        if (is_row_full(gs, player, row)) {
            full_rows[count++] = row;
        }
    }
    if (count == 0) {
        return 0;
    }
    // The row turns white and empties from both edges towards the middle.
    for (int i = 0; i < count; ++i) {
        const int row = full_rows[i];
        for (int column = 0; column < WELL_COLUMNS / 2; ++column) {
            draw_cell(gs, player, column, row, FLASH_COLOUR);
            draw_cell(gs, player, WELL_COLUMNS - 1 - column, row, FLASH_COLOUR);
            draw_cell(gs, player, column, row, 0);
            draw_cell(gs, player, WELL_COLUMNS - 1 - column, row, 0);
        }
    }
    // The list runs downwards, so checking it in order skips a run of removed rows in one step.
    int source = full_rows[0];
    for (int destination = full_rows[0]; destination >= count; --destination, --source) {
        for (int i = 0; i < count; ++i) {
            if (full_rows[i] == source) {
                --source;
            }
        }
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            redraw_cell(gs, player, column, destination, gs.wells.at(player, column, source));
        }
    }
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            draw_cell(gs, player, column, row, 0);
        }
    }
    return gs.copies[player] != 0 ? 0 : static_cast<uint8_t>(count);
}

bool is_well_cleared(const GameState& gs, int player)
{
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        for (int row = 0; row < CLEAR_ZONE_ROWS; ++row) {
            if (is_occupied(gs.wells.at(player, column, row))) {
                return false;
            }
        }
    }
    return true;
}

void reset_well_to_level(GameState& gs, int player)
{
    erase_piece(gs, player, gs.piece_column[player], gs.piece_row[player], gs.shape[player], gs.rotation[player]);
    fill_well_from_level(gs, player);
    // With two or more bombs the count drops twice: the refill costs the player a pending bomb.
    if (gs.bombs[player] > 0) {
        --gs.bombs[player];
    }
    replace_thrown_away_piece(gs, player);
    draw_bomb_reserve(gs, player);
    gs.reset_well_player = NO_PLAYER;
}
