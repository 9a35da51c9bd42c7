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
// confirm_close: from the first level's start to the last level's end a closed window asks on the
// screen whether to end (Y) or go on (N), and the picture comes back after N. The question comes
// in the play loop: a window closed while a level starts or is counted asks once the next level's
// pieces fall; after the last level the program ends, as it always did. Around the levels, and in
// the play loop.
void ask_before_close(bool asks);
void answer_close(GameState& gs);
