/*
 * Maps machine time to real time along a straight line from an origin pair, at a slope set by the
 * speed, while keys stop, step or change it.
 */
#include "platform/sdl/replay_pace.h"

#include <SDL.h>

#include <algorithm>

#include "platform/clock.h"

uint64_t ReplayPace::real_for(uint64_t machine_ns) const
{
    if (stopped_) {
        // While stopped, time up to the step limit is due at once.
        return machine_ns <= step_until_ns_ ? 0 : NEVER;
    }
    const uint64_t ahead = machine_ns > origin_machine_ns_ ? machine_ns - origin_machine_ns_ : 0;
    return origin_real_ns_ + ahead / static_cast<uint64_t>(speed_);
}

void ReplayPace::start_from(uint64_t real_ns, uint64_t machine_ns)
{
    origin_real_ns_ = real_ns;
    origin_machine_ns_ = machine_ns;
}

bool ReplayPace::key(uint16_t usage, uint64_t real_ns, uint64_t machine_ns)
{
    switch (usage) {
    case SDL_SCANCODE_ESCAPE:
        return false;
    case SDL_SCANCODE_SPACE:
        stopped_ = !stopped_;
        step_until_ns_ = machine_ns;
        start_from(real_ns, machine_ns);
        break;
    case SDL_SCANCODE_RIGHT:
        if (stopped_) {
            // The next tick boundary strictly after the limit: 2.5 ticks goes to 3, and 3 to 4.
            step_until_ns_ = (std::max(step_until_ns_, machine_ns) / TICK_NS + 1) * TICK_NS;
        }
        break;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
        // Halving 1 gives 0, which the clamp lifts back to 1, since real_for divides by the speed.
        speed_ = std::clamp(usage == SDL_SCANCODE_UP ? speed_ * 2 : speed_ / 2, 1, MAX_SPEED);
        // A fresh origin keeps time already played from being rescaled.
        start_from(real_ns, machine_ns);
        break;
    default:
        break;
    }
    return true;
}
