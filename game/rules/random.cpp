/*
 * Advances a linear congruential state and returns its bits 16 to 30; random_below scales them, so
 * 16384 with n = 7 gives 3.
 */
#include "game/rules/random.h"

#include "game/rules/game_state.h"

int16_t next_random(GameState& gs)
{
    gs.random_state = gs.random_state * 214013u + 2531011u;
    return static_cast<int16_t>((gs.random_state >> 16) & 0x7FFF);
}

void seed_random(GameState& gs, uint16_t seed) { gs.random_state = seed; }

int16_t random_below(GameState& gs, int16_t n)
{
    const int32_t r = next_random(gs);
    return static_cast<int16_t>(r * n / 32768);
}
