#pragma once
#include <cstdint>

struct GameState;

// While the game's own keyboard routine is installed, every key press (a make code of 1..127) goes
// into the first empty of the three key slots, or over slot 3 when all are full; releases and prefix
// bytes are dropped, so a grey arrow and its keypad twin are one key. The bytes of the machine's own
// sources (gamepads, the other machine, the computer player: platform/keyboard/key_sources.h) are key
// presses too. The BIOS then sees no keys.
void install_keyboard_handler(GameState& gs);
void remove_keyboard_handler();
// The one byte a key interrupt carries, as the installed routine takes it.
void keyboard_handler(GameState& gs, uint8_t port_60h_byte);
// Keys that reached the slots so far are thrown away.
void empty_key_slots(GameState& gs);
// The way out of the program from inside a match: text mode back, the keyboard given back, status 0.
[[noreturn]] void leave_program();
