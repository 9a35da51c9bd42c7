/*
 * Reads this computer's local time and turns it into BIOS ticks or a calendar date.
 */
#include "platform/input/wall_clock.h"

#include <ctime>

#include "platform/input/clock.h"

uint32_t ticks_since_midnight()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // Counts the clock's reading, not elapsed time: 01:00:10 gives 3610 even on a day the clocks
    // change.
    const uint64_t seconds = uint64_t(local.tm_hour) * 3600 + uint64_t(local.tm_min) * 60 + uint64_t(local.tm_sec);
    return ticks_from_ns(seconds * 1'000'000'000u + uint64_t(now.tv_nsec));
}

Date local_date()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}
