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
void key_pressed(Machine& machine, uint16_t usage, bool shift);
void key_released(Machine& machine, uint16_t usage);
// Typed text for the BIOS buffer: the character in code page 866 with the scan code of the key
// that typed it (a Cyrillic letter typed on a Russian layout arrives as its CP866 code).
void character_typed(Machine& machine, uint16_t usage, uint8_t cp866);
