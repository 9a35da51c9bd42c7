/*
 * Gives the programs their keys, ticks, pauses and console lines from the one machine object,
 * polling the backend on each turn of a wait, since nothing else in those loops lets it run.
 */
#include "common/system_services.h"

#include <cstdio>

#include "platform/input/clock.h"

bool key_available()
{
    Machine& m = machine();
    m.backend->poll();
    return m.bios_keyboard.available();
}

void poll_machine() { machine().backend->poll(); }

uint16_t read_key()
{
    Machine& m = machine();
    while (!m.bios_keyboard.available()) {
        m.backend->poll();
    }
    return m.bios_keyboard.pop();
}

void flush_bios_keyboard() { machine().bios_keyboard.flush(); }

// DOS empties the same buffer.
void flush_keyboard_dos() { flush_bios_keyboard(); }

uint8_t read_console_key() { return static_cast<uint8_t>(read_key() & 0xFF); }

uint32_t tick_count()
{
    Machine& m = machine();
    m.backend->poll();
    return m.input.first_tick() + ticks_from_ns(m.input.now_ns());
}

Date today() { return machine().input.today(); }

void sleep_seconds(int seconds)
{
    // A negative count would become an enormous one in the cast to uint64_t.
    if (seconds > 0) {
        machine().backend->pass_time_ns(uint64_t(seconds) * 1'000'000'000u);
    }
}

void wait_ticks(int32_t ticks)
{
    const uint32_t start = tick_count();
    // The unsigned difference survives a wrap of the counter: from FFFFFFFEh to 3 is 5 ticks.
    // Widened to 64 bits, it ends the wait at once for zero or negative ticks.
    while (static_cast<int64_t>(tick_count() - start) < ticks) {
    }
}

void busy_wait(uint32_t iterations) { machine().backend->pass_time_ns(busy_iterations_ns(iterations)); }

void print_line(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
