#pragma once

struct GameState;
struct MatchState;

// Plays the level both players at once until it has an outcome, which it leaves in
// ms.level_outcome. The leave-play key ends the program from here.
void play_level(GameState& gs, MatchState& ms);
