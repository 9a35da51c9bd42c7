#pragma once
#include <cstdint>
#include <string_view>

#include "platform/machine.h"

// BIOS keyboard service 16h: function 01h (a key is waiting, not consumed) and 00h (wait for a key
// and take it: character code in the low byte, scan code in the high byte).
bool key_available();
// What a program's busy loop gives the machine between two looks at memory: interrupts that are due
// (the keyboard's among them) are delivered, and the display is kept up.
void poll_machine();
uint16_t read_key();
// DOS service 0Ch with AL = 06h: keys typed earlier are discarded.
void flush_keyboard_dos();
// The game empties the BIOS buffer itself, its head pointer set to its tail: the same loss of
// everything typed so far.
void flush_bios_keyboard();
// DOS console input without echo: the character code only, 0 for keys without one.
uint8_t read_console_key();
// BIOS time-of-day service: timer ticks, 18.2065 a second, counted on from the count at program
// start (the PC's ticks since midnight) and never going back.
uint32_t tick_count();
// DOS date.
Date today();
void sleep_seconds(int seconds);
// Waits, polling the clock, until the tick count has moved on by this many ticks (at once for 0 or
// fewer). The first tick may be short: the wait starts somewhere inside the current one.
void wait_ticks(int32_t ticks);
// Counts an empty loop: the duration of the programs' busy waits.
void busy_wait(uint32_t iterations);
// One line and a line end on standard output.
void print_line(std::string_view text);
