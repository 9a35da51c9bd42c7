#pragma once
#include <cstdint>

// Counts a 16-bit counter from 0 up to count. It reads no clock: on the PC its length was the speed
// of the processor, here it is whatever the platform gives one busy-loop iteration.
void delay_loop(int16_t count);
