/*
 * Turns the speaker's divisor and gate into samples. A call to set notes the next half-cycle's
 * length and starts a cycle when the speaker comes on; render counts the half-cycles down and
 * keeps the position between calls, so one buffer continues the last.
 */
#include "platform/sound/square_wave.h"

#include <algorithm>

#include "platform/sound/speaker.h"

SquareWave::SquareWave(int sample_rate_hz)
    : sample_rate_hz_(sample_rate_hz), shortest_half_period_(sample_rate_hz / (2.0 * AUDIBLE_LIMIT_HZ))
{
}

double SquareWave::half_period_samples(uint16_t divisor) const
{
    const double count = divisor == 0 ? 65536.0 : double(divisor);
    // At 48000 Hz, divisor 1193 gives 1193 / 1193182 * 48000 / 2, about 24 samples.
    return count / Speaker::TIMER_CLOCK_HZ * sample_rate_hz_ / 2.0;
}

void SquareWave::start_cycle()
{
    half_period_ = next_half_period_;
    left_in_half_ = half_period_;
    level_ = 1.0f;
}

void SquareWave::set(uint16_t divisor, bool enabled)
{
    next_half_period_ = half_period_samples(divisor);
    if (enabled && !enabled_) {
        start_cycle();
    }
    enabled_ = enabled;
}

void SquareWave::render(float* samples, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!enabled_) {
            samples[i] = 0.0f;
            continue;
        }
        // An inaudible tone's half-cycle ends within a sample, so a new divisor starts at once.
        if (!audible(half_period_) && next_half_period_ != half_period_) {
            start_cycle();
        }
        double sum = 0.0;
        double slot_left = 1.0;
        // A slot can span an edge: with 0.25 of a sample left at +1, the sum is 0.25 - 0.75 =
        // -0.5. An inaudible length ends the loop and leaves the rest of the slot silent.
        while (slot_left > 0.0 && audible(half_period_)) {
            const double step = std::min(slot_left, left_in_half_);
            sum += level_ * step;
            slot_left -= step;
            left_in_half_ -= step;
            if (left_in_half_ <= 0.0) {
                level_ = -level_;
                half_period_ = next_half_period_;
                left_in_half_ += half_period_;
            }
        }
        samples[i] = static_cast<float>(sum) * AMPLITUDE;
    }
}
