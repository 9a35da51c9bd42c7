/*
 * Tells at what real time a given machine time is due: 0 lets the machine run at once, NEVER holds
 * it. real_for settles the end, the live edge and catching up, then leaves the rest to
 * paced_real_for, which measures from a pair of origins. A change of speed or a resumed run resets
 * that pair through start_from, so that the clock does not jump.
 */
#include "platform/input/replay_pace.h"

#include <algorithm>

#include "platform/input/clock.h"

uint64_t ReplayPace::real_for(uint64_t machine_ns, uint64_t real_ns)
{
    if (held_) {
        return NEVER;
    }
    if (edge_ == nullptr) {
        return paced_real_for(machine_ns);
    }
    const uint64_t known = edge_->known_until_ns();
    // Also keeps the subtraction below from wrapping.
    if (machine_ns >= known) {
        return NEVER;
    }
    const uint64_t behind = known - machine_ns;
    // A stop lasts at most the lag; then the clock goes on, at the speed it had.
    if (stopped_ && real_ns - stopped_at_real_ns_ >= lag_ns_) {
        stopped_ = false;
        start_from(real_ns, machine_ns);
    }
    // Catching up starts beyond lag_ns_ + FOLLOW_NS but ends at FOLLOW_NS, so small changes in the
    // distance do not switch it on and off.
    if (!stopped_ && behind > lag_ns_ + FOLLOW_NS) {
        catching_up_ = true;
    }
    if (catching_up_) {
        if (behind > FOLLOW_NS) {
            return 0;
        }
        catching_up_ = false;
        speed_ = 1;
        // The old origin predates the rush; pacing from it would give times that no longer fit.
        start_from(real_ns, machine_ns);
    }
    return paced_real_for(machine_ns);
}

uint64_t ReplayPace::paced_real_for(uint64_t machine_ns) const
{
    if (held_) {
        return NEVER;
    }
    if (stopped_) {
        return machine_ns <= step_until_ns_ ? 0 : NEVER;
    }
    // At speed 2, a machine time 4,000,000 ns past the origin is due 2,000,000 ns of real time
    // after it.
    const uint64_t ahead = machine_ns > origin_machine_ns_ ? machine_ns - origin_machine_ns_ : 0;
    return origin_real_ns_ + ahead / static_cast<uint64_t>(speed_);
}

void ReplayPace::start_from(uint64_t real_ns, uint64_t machine_ns)
{
    origin_real_ns_ = real_ns;
    origin_machine_ns_ = machine_ns;
}

namespace {

// USB HID usage ids.
constexpr uint16_t USAGE_ESCAPE = 0x29;
constexpr uint16_t USAGE_SPACE = 0x2C;
constexpr uint16_t USAGE_RIGHT = 0x4F;
constexpr uint16_t USAGE_DOWN = 0x51;
constexpr uint16_t USAGE_UP = 0x52;

}  // namespace

bool ReplayPace::key(uint16_t usage, uint64_t real_ns, uint64_t machine_ns)
{
    if (usage == USAGE_ESCAPE) {
        leave();
        return false;
    }
    if (held_) {
        return true;
    }
    switch (usage) {
    case USAGE_SPACE:
        stopped_ = !stopped_;
        stopped_at_real_ns_ = real_ns;
        step_until_ns_ = machine_ns;
        start_from(real_ns, machine_ns);
        break;
    case USAGE_RIGHT:
        if (stopped_) {
            // Steps to the next tick boundary. From the middle of tick 3 one press allows running
            // to the start of tick 4, and a second press before it gets there extends that to tick
            // 5.
            step_until_ns_ = (std::max(step_until_ns_, machine_ns) / TICK_NS + 1) * TICK_NS;
        }
        break;
    case USAGE_UP:
    case USAGE_DOWN:
        // Halving 1 gives 0, which the clamp lifts back to 1, so paced_real_for never divides by
        // zero.
        speed_ = std::clamp(usage == USAGE_UP ? speed_ * 2 : speed_ / 2, 1, MAX_SPEED);
        start_from(real_ns, machine_ns);
        break;
    default:
        break;
    }
    return true;
}

std::string ReplayPace::title(std::string_view program) const
{
    if (held_ && live()) {
        return std::string(program) + ": the match is over";
    }
    std::string title = std::string(program) + ": replay, ";
    if (held_) {
        return title + "ended";
    }
    return title + (stopped_ ? "paused, " : "") + "speed " + std::to_string(speed_);
}
