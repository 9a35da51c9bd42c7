#pragma once
#include <string_view>

struct GameState;

// Waits for a key that no earlier entry of the table holds and stores it at keys[index]; a key
// already taken is refused without a word. The key stays in key_slot_1.
void wait_new_key(GameState& gs, int index);
// The key definition screen: all ten keys, one after another, with no way to cancel. The keyboard
// handler must be installed.
void define_keys(GameState& gs);

// The steps of the key definition screen, for a sitting that asks for some of the keys only: the
// screen with its labels and an empty panel; a text in the mark column of a row; one row asked as
// define_keys asks it, its triangle blinking until the key comes, then "WELL".
void draw_key_screen();
void mark_key_row(int index, std::string_view text);
void ask_key(GameState& gs, int index);
