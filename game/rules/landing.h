#pragma once
#include <cstdint>

struct GameState;

enum class LandingOutcome : uint8_t { LAND_CONTINUE = 0, LAND_CLEARED = 1, LAND_TOPPED_OUT = 2 };
// Gravity: the timed fall found no room. Forced: the drop key brought the piece down, or a bomb went
// off on a sideways move.
enum class LandingPath : uint8_t { LANDING_GRAVITY = 0, LANDING_FORCED = 1 };

// Settles the player's piece (its squares are already in the well): full rows go, each earning a
// bomb, the clear zone is tested, and the next piece enters, a bomb while the player has bombs.
LandingOutcome land_piece(GameState& gs, int player, LandingPath path);
// Flashes and removes every full row of the well and lets the rows above come down. Returns the
// bombs this earns: one a row, none while the player's pieces are copies.
uint8_t remove_full_rows(GameState& gs, int player);
// Rows 0..20 are all empty.
bool is_well_cleared(const GameState& gs, int player);
// The "to start" bonus: the player's piece is thrown away, his well gets back the layout of the level
// as loaded (full rows included), and he gets a new piece. Clears reset_well_player.
void reset_well_to_level(GameState& gs, int player);
