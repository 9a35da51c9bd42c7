#pragma once
#include <cstdint>

struct GameState;
struct MatchState;

// The game on a booted machine, from its start-up to its end: the exit status. However it ends (a
// closed window included), the keyboard is given back and the text screen is back.
int run_program();
// The same on the caller's game state, for what watches the game beside it (the computer player).
int run_program(GameState& gs);

// How a run begins.
enum class RunStart : uint8_t {
    ALONE = 0,            // on this machine, with its own files and options: every step
    IN_LOCKSTEP = 1,      // as one side of a network match (see play_program)
    AFTER_LOCKSTEP = 2,   // alone again at the menu, on the game state a network match left
};

// The one start sequence: the held keys' repeat as the options in force ask, start-up, then, on
// this machine alone, pairfall.ini written where it is missing and the keys found at start, then
// the main menu. Returns when the players leave the menu; false, having drawn nothing, when
// start-up could not open a data file. The end of the program (ProgramEnd) passes on.
bool play_program(GameState& gs, MatchState& ms, RunStart start);
// The one teardown, however a run ended: the keyboard given back, the text screen back (one that
// ended at start-up never left it) and the data files closed.
void end_program(GameState& gs);
