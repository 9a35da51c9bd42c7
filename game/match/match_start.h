#pragma once

struct GameState;
struct MatchState;

// From the menu's START GAME to the menu again: in a rated match the players are chosen first; then
// the keyboard is taken over (the keys defined if none are), the graphics screen and the opening
// animation, every level of level.dat, and the match end.
void start_match(GameState& gs, MatchState& ms);
