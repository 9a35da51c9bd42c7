#pragma once

struct GameState;
struct MatchState;

// The home screen: matches, the SOUND and SIGHT options, the key definition. Returns when the player
// chose EXIT (or pressed Esc), leaving a blank grey-on-black screen.
void main_menu(GameState& gs, MatchState& ms);
