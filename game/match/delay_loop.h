#pragma once
#include <cstdint>

// Counts a 16-bit counter from 0 up to count. It reads no clock: its length is count times the
// platform's busy-loop iteration.
void delay_loop(int16_t count);
