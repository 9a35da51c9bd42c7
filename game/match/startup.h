#pragma once

struct GameState;

// Fills the game state, opens level.dat and prim.pic for the whole run and loads font.dat, in the
// current directory. When a file is missing it prints which one and returns false: the program then
// ends with CANNOT_START_STATUS, having drawn nothing. The main menu follows a true result.
bool start_up(GameState& gs);
