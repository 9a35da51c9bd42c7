#pragma once
#include <cstdint>

struct GameState;

inline constexpr int LOTTERY_ROUNDS = 3;
// The lottery draws cells until one is acceptable; a well whose rows 11..21 are all full (a refill
// from the level can bring those back) has none, so after this many draws it gives up on that well.
inline constexpr int LOTTERY_ATTEMPTS = 10000;
inline constexpr int8_t XEROX_COPIES = 5;

// The effect of the bonus square of kind 0..7 that the player's bomb destroyed in the given row;
// other kinds (the bomb hit a coloured square) do nothing. The neighbour is the other player.
void fire_bonus(GameState& gs, int player, int kind, int hit_row);
