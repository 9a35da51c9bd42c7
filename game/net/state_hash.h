#pragma once
#include <cstdint>

struct GameState;
struct MatchState;

// What the two machines of a match compare every few seconds: everything the game's rules and the
// match routine keep between two steps, so that the first step the machines take differently is
// seen within one comparison.
uint64_t state_hash(const GameState& gs, const MatchState& ms);
