#pragma once
#include <cstdint>

#include "platform/machine.h"

// Physical keys are named by their USB HID usage id (the numbers SDL's scancodes use too), so that
// a key is the same key on every layout.
//
// While the program's keyboard handler is installed, a press (and every auto-repeat) sends the
// key's make code in scan code set 1 to the keyboard line, with E0h before the grey keys and the
// E1h sequence for Pause; a release sends the break code (make + 80h). Meanwhile the BIOS keyboard
// receives nothing. Without a handler, a press puts the key's BIOS word into the BIOS buffer.
// A source's key (key_sources.h) sends its byte at its press the same way, and to the BIOS
// nothing: no keyboard has it.
void key_pressed(Machine& machine, uint16_t usage, bool shift);
void key_released(Machine& machine, uint16_t usage);
// The keyboard's auto-repeat of a held key: its make code (or BIOS word) again, for every key but
// Pause, which a PC keyboard sends once a press however long it is held.
void key_repeated(Machine& machine, uint16_t usage, bool shift);

// A key of the other machine in a network match: while the program's handler is installed, its
// remote code (platform/keyboard/key_sources.h) reaches the keyboard line, once, as a make code; the
// BIOS keyboard never receives it, and a key the match does not carry does nothing.
void remote_key_pressed(Machine& machine, uint16_t usage);

// A window system types text in the user's layout. For the keys whose character depends on the
// layout (and for keys this keyboard does not have) the BIOS word is then made from the typed text
// and not by key_pressed, so that each key press gives one word.
bool key_types_text(uint16_t usage);
// Typed text for the BIOS buffer: the character in code page 866 with the scan code of the key
// that typed it (a Cyrillic letter typed on a Russian layout arrives as its CP866 code).
void character_typed(Machine& machine, uint16_t usage, uint8_t cp866);
// The same for text in UTF-8, one word a character; characters code page 866 lacks are dropped.
void text_typed(Machine& machine, uint16_t usage, const char* utf8);
