#pragma once

struct GameState;
struct MatchState;

// The screen, the level record and the first pieces of level ms.level_index.
void start_level(GameState& gs, MatchState& ms);
