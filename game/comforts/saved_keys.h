#pragma once

struct GameState;

// The key table kept between runs in keys.dat (remember_keys): ten bytes, the table in its order.
inline constexpr const char* KEYS_FILE = "keys.dat";

// Writes the table; a file that cannot be written is named in one line and the keys last for this
// run only.
void save_keys(const GameState& gs);
// Takes the table from the file when it holds ten different keys that a keyboard or gamepad sends;
// anything else is named in one line and the table stays undefined. A missing file says nothing.
void load_saved_keys(GameState& gs);
