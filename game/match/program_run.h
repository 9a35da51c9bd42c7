#pragma once

struct GameState;

// The game on a booted machine, from its start-up to its end: the exit status. However it ends (a
// closed window included), the keyboard is given back and the text screen is back.
int run_program();
// The same on the caller's game state, for what watches the game beside it (the computer player).
int run_program(GameState& gs);
