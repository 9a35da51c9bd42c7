#pragma once
#include <cstdint>

struct GameState;

// The C library's generator: the next value 0..32767.
int16_t next_random(GameState& gs);
void seed_random(GameState& gs, uint16_t seed);
// r x n / 32768 in 32-bit signed arithmetic, so the result lies in 0..n-1.
int16_t random_below(GameState& gs, int16_t n);
