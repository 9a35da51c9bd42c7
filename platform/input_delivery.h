#pragma once

#include "platform/machine.h"

// A point of the machine's clock: the input stream's source produces, and every event due by now
// reaches the machine's devices (key presses the keyboard line or the BIOS keyboard, the mouse
// its driver, a catch-up the clock). Throws ProgramEnd for CLOSE.
void deliver_input(Machine& machine);
