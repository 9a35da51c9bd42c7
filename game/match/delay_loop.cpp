/*
 * Busy-waits for a positive count; zero or less returns at once.
 */
#include "game/match/delay_loop.h"

#include "common/system_services.h"

void delay_loop(int16_t count)
{
    if (count > 0) {
        busy_wait(static_cast<uint32_t>(count));
    }
}
