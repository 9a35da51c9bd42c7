#pragma once
#include <cstdint>

struct GameState;
struct MatchState;
struct Machine;

// What a level end leaves, as two numbers a replay must meet: everything of the game's state that
// the rules read or write (not where its files happen to sit in memory), and the screen as shown.
uint64_t game_state_hash(const GameState& gs, const MatchState& ms);
uint64_t screen_hash(const Machine& machine);
