/*
 * Random typing for headless runs: an observer on the backend steps a generator once per new tick
 * and schedules one key for the tick after.
 */
#include "monkey.h"

void press_keys_at_random(HeadlessBackend& backend, const std::vector<uint16_t>& keys, uint32_t seed)
{
    backend.observe([keys, state = seed, last_tick = uint32_t{0}](HeadlessBackend& b) mutable {
        if (b.ticks() != last_tick) {
            last_tick = b.ticks();
            state = state * 1103515245 + 12345;
            // The key comes from the upper bits, as the low bits of such a generator repeat
            // quickly. The list must not be empty.
            b.bios_key(last_tick + 1, keys[(state >> 16) % keys.size()]);
        }
    });
}

uint32_t seed_of(const uint8_t* data, size_t size)
{
    uint32_t seed = static_cast<uint32_t>(size);
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 31 + data[i];
    }
    return seed;
}
