/*
 * Renders SquareWave into memory and measures the samples, with no sound device involved. Each
 * test sets a timer divisor and the speaker's on or off state, renders a stretch, and checks
 * either the spacing of the zero crossings or plain silence. The wave keeps its place in the cycle
 * between calls, so the order of set and render is part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sound/speaker.h"
#include "platform/sound/square_wave.h"

namespace {

constexpr int RATE_HZ = 48000;

uint16_t divisor_for(uint32_t hz) { return static_cast<uint16_t>(1193280 / hz); }

std::vector<float> render(SquareWave& wave, size_t count)
{
    // The fill value is far from silence and from any normal sample, so a slot that render leaves
    // unwritten makes the checks fail.
    std::vector<float> samples(count, 99.0f);
    wave.render(samples.data(), count);
    return samples;
}

// Where the wave crosses zero, in samples, found between two samples of opposite sign. An averaged
// edge inside a sample's slot leaves that sample in between, so the crossing is interpolated.
std::vector<double> zero_crossings(const std::vector<float>& samples)
{
    std::vector<double> crossings;
    for (size_t i = 1; i + 1 < samples.size(); ++i) {
        const float before = samples[i - 1];
        const float after = samples[i + 1];
        // Demanding full level on both sides restricts this to a single edge between two flat
        // stretches, and keeps silence from counting as a crossing.
        if (before * after < 0 && std::fabs(before) == SquareWave::AMPLITUDE && std::fabs(after) == SquareWave::AMPLITUDE) {
            // The middle sample holds the fraction of its slot spent at the old level.
            const double old_share = (samples[i] / before + 1.0) / 2.0;
            crossings.push_back(double(i) + old_share);
        } else if (before * samples[i] < 0 && std::fabs(samples[i]) == SquareWave::AMPLITUDE &&
                   std::fabs(before) == SquareWave::AMPLITUDE) {
            crossings.push_back(double(i));   // the edge fell right on a slot boundary
        }
    }
    return crossings;
}

// The divisor counts timer clocks for a whole cycle, and the level flips every half. For 880 Hz
// the divisor is 1356 and an edge comes about every 27.3 samples.
double half_period_samples(uint16_t divisor) { return divisor / double(Speaker::TIMER_CLOCK_HZ) * RATE_HZ / 2.0; }

TEST(SquareWave, ATonePlaysAtTheTimersFrequency)
{
    for (uint32_t hz : {200u, 880u, 1397u, 3000u, 9000u}) {
        SCOPED_TRACE(hz);
        SquareWave wave(RATE_HZ);
        wave.set(divisor_for(hz), true);
        const std::vector<float> samples = render(wave, RATE_HZ);
        const std::vector<double> crossings = zero_crossings(samples);
        ASSERT_GT(crossings.size(), 10u);
        // N crossings enclose N - 1 half-cycles, two to a cycle. Measuring from first to last
        // crossing leaves out the cut-off stretches at both ends.
        const double measured_hz =
            (crossings.size() - 1) / 2.0 / ((crossings.back() - crossings.front()) / RATE_HZ);
        // The divisor is truncated, so the wanted pitch is not the one played: 9000 Hz gives 132,
        // which is about 9040 Hz. The comparison must use the latter.
        const double timer_hz = Speaker::TIMER_CLOCK_HZ / double(divisor_for(hz));
        EXPECT_NEAR(measured_hz, timer_hz, timer_hz * 0.001);
        for (float sample : samples) {
            ASSERT_LE(std::fabs(sample), SquareWave::AMPLITUDE);
        }
    }
}

TEST(SquareWave, ARetunedToneFinishesItsHalfCycleAndGoesOnWithoutAJump)
{
    SquareWave wave(RATE_HZ);
    const uint16_t low = divisor_for(440);
    const uint16_t high = divisor_for(1318);
    wave.set(low, true);
    std::vector<float> samples = render(wave, 1000);
    // Retune in the middle of a half-cycle: the edge after it still comes at the old spacing.
    wave.set(high, true);
    // Goes on from the same wave, and the joined samples put the retune at index 1000.
    const std::vector<float> after = render(wave, 1000);
    samples.insert(samples.end(), after.begin(), after.end());

    const std::vector<double> crossings = zero_crossings(samples);
    const double old_half = half_period_samples(low);
    const double new_half = half_period_samples(high);
    size_t first_after = 0;
    // Finds the first edge after the retune. At 440 Hz edges are about 54.5 samples apart, so the
    // last old one is near 982 and this one near 1036, still at the old spacing.
    while (crossings[first_after] < 1000.0) {
        ++first_after;
    }
    ASSERT_GT(first_after, 1u);
    ASSERT_LT(crossings[first_after - 1], 1000.0 - 1.0) << "the retune must fall inside a half-cycle";
    EXPECT_NEAR(crossings[first_after] - crossings[first_after - 1], old_half, 0.05);
    for (size_t i = first_after + 1; i < crossings.size(); ++i) {
        EXPECT_NEAR(crossings[i] - crossings[i - 1], new_half, 0.05) << "edge " << i;
    }
}

TEST(SquareWave, TonesAboveHearingAndASpeakerSwitchedOffAreSilence)
{
    struct Case {
        const char* what;
        uint16_t divisor;
        bool enabled;
    };
    const Case cases[] = {
        {"divisor 1", 1, true},
        {"the 30000 Hz gap", divisor_for(30000), true},
        {"20 kHz", divisor_for(20000), true},
        {"speaker off", divisor_for(880), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SquareWave wave(RATE_HZ);
        // Begins from a sounding tone, so that the change to silence is tested and not just a wave
        // that never started.
        wave.set(divisor_for(880), true);
        render(wave, 300);
        wave.set(c.divisor, c.enabled);
        const std::vector<float> samples = render(wave, 4800);
        // The half-cycle that was sounding may finish; after that nothing.
        for (size_t i = 30; i < samples.size(); ++i) {
            ASSERT_EQ(samples[i], 0.0f) << "sample " << i;
        }
    }
}

TEST(SquareWave, AToneAfterSilenceStartsAtOnce)
{
    SquareWave wave(RATE_HZ);
    wave.set(1, true);
    render(wave, 100);
    wave.set(divisor_for(880), true);
    const std::vector<float> samples = render(wave, 100);
    // Full level in the very first sample: no half-cycle of the silent setting is waited out.
    EXPECT_EQ(samples[0], SquareWave::AMPLITUDE);
    // Edges fall near 27.3, 54.5 and 81.8; the fourth, near 109, lies beyond the 100 samples.
    EXPECT_EQ(zero_crossings(samples).size(), 3u);
}

}  // namespace
