#pragma once
#include <cstdint>

// The BIOS timer: channel 0 of the 8253 divides 1193182 Hz by 65536, 18.2065 ticks a second.
// Our tick count starts at 0 with the program and only grows.
inline constexpr uint64_t TICK_NS = 54'925'493;   // 65536 / 1193182 s
static_assert(TICK_NS > 54'900'000 && TICK_NS < 54'950'000);

inline constexpr uint32_t ticks_from_ns(uint64_t ns) { return static_cast<uint32_t>(ns / TICK_NS); }

// The programs' counted busy loops: one iteration lasts 1 / (25000 x 18.2065) s, so that 25000
// iterations, the fanfare's length unit, last one tick on every machine.
inline constexpr uint64_t BUSY_ITERATIONS_PER_TICK = 25000;
inline constexpr uint64_t busy_iterations_ns(uint64_t iterations)
{
    return iterations * TICK_NS / BUSY_ITERATIONS_PER_TICK;
}
static_assert(busy_iterations_ns(BUSY_ITERATIONS_PER_TICK) == TICK_NS);

// The time one poll of the programs takes on the machine's clock, in the window as in the tests, so
// that a run recorded in one replays in the other.
inline constexpr uint64_t POLL_NS = 1'000'000;
