#pragma once
#include "platform/machine.h"

// Every event of the machine's input stream due by now reaches its device: keys the keyboard line
// or the BIOS buffer, the mouse its driver, the date and the clock the stream itself. Both backends
// call it at every poll and wait, after the clock has moved. CLOSE is the window's close button
// (window_closed).
void deliver_input(Machine& machine);
