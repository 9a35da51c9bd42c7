#pragma once

struct GameState;

// The options around the play screen, beside the level's flow: each does nothing while its option
// is off.
// pause_label: PAUSE in the middle of the screen while the game stands, and the picture under it
// back when it goes on.
void pause_shown(const GameState& gs);
void pause_hidden();
// steady_goal_line: the goal lines from the level's first picture on, and whole again after each
// square counted away at the level's end.
void level_shown(GameState& gs);
void square_counted(GameState& gs);
