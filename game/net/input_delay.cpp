#include "game/net/input_delay.h"

#include <algorithm>

#include "platform/input/clock.h"

namespace {

// What the two programs take to pass an input on beside the link itself.
constexpr uint32_t HANDLING_MS = 10;
constexpr uint64_t TICK_US = TICK_NS / 1000;

}  // namespace

uint32_t delay_ticks_for(uint32_t round_trip_ms, uint32_t spread_ms)
{
    // One way, with room for two spreads of jitter.
    const uint64_t needed_us = (uint64_t(round_trip_ms) / 2 + 2 * uint64_t(spread_ms) + HANDLING_MS) * 1000;
    const auto ticks = static_cast<uint32_t>((needed_us + TICK_US - 1) / TICK_US);
    return std::clamp(ticks, MIN_DELAY_TICKS, MAX_DELAY_TICKS);
}

uint32_t delay_ticks_for(bool settled, uint32_t round_trip_ms, uint32_t spread_ms)
{
    return delay_ticks_for(round_trip_ms, settled ? spread_ms : 0);
}

uint32_t InputDelay::update(uint64_t now_ms, uint32_t wanted)
{
    if (wanted >= ticks_) {
        ticks_ = wanted;
        lower_ = false;
        return ticks_;
    }
    if (!lower_) {
        lower_ = true;
        lower_since_ms_ = now_ms;
    } else if (now_ms - lower_since_ms_ >= LOWER_AFTER_MS) {
        // One tick at a time, each after its own quiet period.
        --ticks_;
        lower_since_ms_ = now_ms;
    }
    return ticks_;
}
