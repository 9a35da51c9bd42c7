#pragma once
#include <cstdint>

struct GameState;

// The options around the key table, beside the key definition: each does nothing while its option
// is off.
// key_names: a refused key beeps; a chosen key's name is written beside its row.
void key_refused();
void key_chosen(uint8_t key, int row);
// remember_keys: the table is saved once defined and taken back at the next start.
void keys_defined(const GameState& gs);
void keys_at_start(GameState& gs);
