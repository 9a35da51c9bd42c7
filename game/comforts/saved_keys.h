#pragma once

#include "game/rules/game_state.h"

// The key table kept between runs in keys.dat (remember_keys): ten bytes, the table in its order.
inline constexpr const char* KEYS_FILE = "keys.dat";

// Writes the table; a file that cannot be written is named in one line and the keys last for this
// run only.
void save_keys(const GameState& gs);
// Takes the table from the file when it holds ten different keys that a keyboard or gamepad sends;
// anything else is named in one line and the table stays undefined. A missing file says nothing.
void load_saved_keys(GameState& gs);

// The table, and the parts of it that a match beside the computer keeps (computer_seats).
void save_key_table(const KeyTable& keys);
enum class KeyFile : uint8_t { NONE = 0, TABLE = 1, OTHER = 2 };   // no file; ten bytes; another length
KeyFile read_key_file(KeyTable& keys);
// Whether no byte of the table is in it twice.
bool different_keys(const KeyTable& keys);
