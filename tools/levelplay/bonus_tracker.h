#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "common/well_cell.h"
#include "game/rules/well_grid.h"

struct GameState;

// Follows the level's own bonus squares through a level, so that the report can tell which of
// them a bomb set off: they come down with the rows removed under them, change wells in a barter,
// come back with a refill from the level, and are gone once anything else takes their cell.
struct BonusTracker {
    // Per well, column by column over the visible rows: the number of the level's square there, or
    // NO_SQUARE.
    std::array<std::array<int16_t, WELL_COLUMNS * VISIBLE_ROWS>, 2> squares{};
    std::array<int16_t, WELL_COLUMNS * VISIBLE_ROWS> level_squares{};
    std::vector<uint8_t> values;   // each square's value as loaded
    std::vector<int> fires;        // how often each was set off
    // Every bonus set off, by kind, the lottery's new squares included.
    std::array<int, BONUS_KIND_COUNT> kind_fires{};
};
inline constexpr int16_t NO_SQUARE = -1;

// From the level as loaded into level_buffer, its "indefinite" squares resolved; numbered row by
// row from the top, left to right.
void start_tracking(BonusTracker& tracker, const GameState& gs);
// Before the well's full rows are removed.
void track_full_rows(BonusTracker& tracker, const GameState& gs, int player);
// After a bomb of the player destroyed the cell, which held the value.
void track_bomb_hit(BonusTracker& tracker, const GameState& gs, int player, uint8_t value, int column, int row);
// After the well was refilled from the level.
void track_refill(BonusTracker& tracker, int player);
