#pragma once
#include <cstdint>

// How many ticks ahead of its clock a side stamps its inputs: enough for them to reach the other
// machine before its clock gets there, from the link's measured round trip and spread. It follows
// the link both ways: a longer round trip raises it at once; a shorter one lowers it only once it
// has lasted a while, so that one quiet moment between spikes does not bring the stalls back, and
// after a spike the players do not stay behind for the rest of the match.
inline constexpr uint32_t MIN_DELAY_TICKS = 1;
inline constexpr uint32_t MAX_DELAY_TICKS = 10;

uint32_t delay_ticks_for(uint32_t round_trip_ms, uint32_t spread_ms);
// The same for what a link has measured so far: its spread only once it is a measure.
uint32_t delay_ticks_for(bool settled, uint32_t round_trip_ms, uint32_t spread_ms);

class InputDelay {
public:
    static constexpr uint64_t LOWER_AFTER_MS = 2000;

    // The delay in force after a measurement at now_ms (a steady clock).
    uint32_t update(uint64_t now_ms, uint32_t round_trip_ms, uint32_t spread_ms)
    {
        return update(now_ms, delay_ticks_for(round_trip_ms, spread_ms));
    }
    // The same with the delay the link wants now.
    uint32_t update(uint64_t now_ms, uint32_t wanted);
    uint32_t ticks() const { return ticks_; }

private:
    uint32_t ticks_ = MIN_DELAY_TICKS;
    uint64_t lower_since_ms_ = 0;
    bool lower_ = false;
};
