#pragma once
#include <cstdint>

struct GameState;

// The options around the key table, beside the key definition: each does nothing while its option
// is off.
// key_names: the screen gets a pane for the names beside the table, a refused key beeps, a chosen
// key's name is written in the pane on its row, and the table stays on the screen once all keys
// are in until one more key is pressed.
void key_screen_drawn();
void key_refused();
void key_chosen(uint8_t key, int row);
void keys_all_chosen(GameState& gs);
// remember_keys: the table is saved once defined and taken back at the next start.
void keys_defined(const GameState& gs);
void keys_at_start(GameState& gs);
