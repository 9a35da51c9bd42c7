#pragma once

struct GameState;

// Waits for a key that no earlier entry of the table holds and stores it at keys[index]; a key
// already taken is refused without a word. The key stays in key_slot_1.
void wait_new_key(GameState& gs, int index);
// The key definition screen: all ten keys, one after another, with no way to cancel. The keyboard
// handler must be installed.
void define_keys(GameState& gs);
