#pragma once

struct GameState;
struct MatchState;

// The squares left in one well are counted away, each for points to the player who did better.
void end_level(GameState& gs, MatchState& ms);
// The end picture, a key to go on, and the keyboard given back. An unrated match ends on the text
// screen; a rated one leaves the graphics screen for the rating change.
void end_match(GameState& gs, const MatchState& ms);
