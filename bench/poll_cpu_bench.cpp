// How much of one processor core a program takes that does nothing but poll the clock, as the
// programs do while they wait for the next fall step or note: the window, its refresh and the
// sound thread included.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "common/system_services.h"
#include "platform/clock.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr uint32_t MEASURED_TICKS = 182;   // ten seconds

double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Polls the clock for ten seconds on the screen as it is and prints the share of one core.
void measure(const char* screen)
{
    const uint32_t first_tick = tick_count();
    const double cpu_before = cpu_seconds();
    const auto wall_before = std::chrono::steady_clock::now();
    uint64_t polls = 0;
    while (tick_count() < first_tick + MEASURED_TICKS) {
        ++polls;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    const double cpu = cpu_seconds() - cpu_before;
    std::printf("%s: polling the clock for %.1f s took %.2f%% of one core, %.0f polls a second\n", screen, wall,
                100.0 * cpu / wall, double(polls) / wall);
}

}  // namespace

int main()
{
    SdlBackend backend("poll bench");
    boot_machine(backend);
    // Settle: the window opens and shows its first frames.
    for (const uint32_t start = tick_count(); tick_count() < start + 5;) {
    }
    // The menus: text mode, where the blinking cursor redraws the window about four times a second.
    measure("text mode, cursor blinking");
    // The play loop: a graphics screen that changes only when the game draws.
    machine().video.set_mode(static_cast<uint8_t>(VideoMode::GRAPHICS));
    measure("graphics mode, still");
    return 0;
}
