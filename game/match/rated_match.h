#pragma once
#include <cstdint>

struct GameState;
struct MatchState;

// Before a rated match: both players picked from the rating list and the pair confirmed. False when a
// choice was left with Esc: the match does not start and the menu comes back.
bool choose_players(GameState& gs);
// The "Correctly ?" box with both players' names: true when the answer is yes.
bool pair_confirmed(GameState& gs);
// After a rated match's end picture: the ratings move on the score panels, go to the rating file,
// and the list is shown in its new order. Ends on the text screen.
void change_ratings(GameState& gs, const MatchState& ms);
