#pragma once

struct GameState;
struct MatchState;

// Every level of the file in turn, each started, played and scored, then the match end.
void play_levels(GameState& gs, MatchState& ms);
