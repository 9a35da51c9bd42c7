#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "platform/input/clock.h"
#include "platform/sound/speaker.h"
#include "platform/sound/square_wave.h"
#include "tests/platform/sound/effect_notes.h"

namespace {

using namespace effect_notes;

constexpr double TICK_S = TICK_NS / 1e9;
// Between the effects the sound probe keeps 0.4 s of silence; within one, no silence lasts a tenth.
constexpr double SILENCE_BETWEEN_EFFECTS_S = 0.2;
// The first edge of the first tone comes half a cycle of the power-on divisor (65536, 18 Hz) after
// the speaker goes on.
constexpr double FIRST_HALF_CYCLE_S = 65536.0 / Speaker::TIMER_CLOCK_HZ / 2;

struct Heard {
    double hz;
    double length_s;
};

double hz_of(uint16_t divisor) { return double(Speaker::TIMER_CLOCK_HZ) / divisor; }

// The fanfare's notes are each followed by a gap of silence: every note is a tone of its own.
std::vector<Heard> fanfare()
{
    std::vector<Heard> out;
    for (const Note& note : match_start_notes()) {
        out.push_back({hz_of(divisor_of(note.hz)), note.ticks * TICK_S});
    }
    return out;
}

// Steps of one tick each; two steps of one divisor in a row are one tone.
std::vector<Heard> steps(const std::vector<uint16_t>& divisors)
{
    std::vector<Heard> out;
    for (size_t i = 0; i < divisors.size(); ++i) {
        if (i > 0 && divisors[i] == divisors[i - 1]) {
            out.back().length_s += TICK_S;
        } else {
            out.push_back({hz_of(divisors[i]), TICK_S});
        }
    }
    return out;
}

// The recording's tones, in groups that silences of SILENCE_BETWEEN_EFFECTS_S or more part.
std::vector<std::vector<e2e::Tone>> effects_heard(const std::vector<float>& samples)
{
    std::vector<std::vector<e2e::Tone>> out;
    for (const e2e::Tone& tone : e2e::tones(samples)) {
        if (out.empty() || tone.start_s - out.back().back().end_s() >= SILENCE_BETWEEN_EFFECTS_S) {
            out.emplace_back();
        }
        out.back().push_back(tone);
    }
    return out;
}

std::string listing(const std::vector<std::vector<e2e::Tone>>& effects)
{
    std::string out;
    for (const std::vector<e2e::Tone>& effect : effects) {
        out += "effect:\n";
        for (const e2e::Tone& tone : effect) {
            char line[80];
            std::snprintf(line, sizeof line, "  at %.4f s %.4f s of %.2f Hz\n", tone.start_s, tone.length_s, tone.frequency_hz);
            out += line;
        }
    }
    return out;
}

std::span<const float> stretch(const std::vector<float>& samples, double from_s, double to_s)
{
    const size_t first = std::min(e2e::samples_of(std::max(from_s, 0.0)), samples.size());
    const size_t end = std::clamp(e2e::samples_of(to_s), first, samples.size());
    return std::span<const float>(samples).subspan(first, end - first);
}

// The measurement itself, on the speaker's wave rendered as the sound card gets it.
TEST(Sound, TheMeasurementHearsTheTonesAndSilencesOfTheSpeakersWave)
{
    struct Part {
        uint16_t divisor;
        bool enabled;
        double length_s;
    };
    const Part parts[] = {
        {0, false, 0.05},   {divisor_of(880), true, 0.1},   {divisor_of(880), false, 0.02},
        {divisor_of(987), true, 0.05},  {divisor_of(1046), true, 0.05},   // a change of pitch without a silence
        {divisor_of(30000), true, 0.05},                                   // beyond hearing
        {divisor_of(200), true, 0.2},  {divisor_of(2000), true, 0.03},
    };
    SquareWave wave(e2e::AUDIO_RATE_HZ);
    std::vector<float> samples;
    for (const Part& part : parts) {
        wave.set(part.divisor, part.enabled);
        const size_t first = samples.size();
        samples.resize(first + e2e::samples_of(part.length_s));
        wave.render(samples.data() + first, samples.size() - first);
    }
    const std::vector<e2e::Tone> heard = e2e::tones(samples);
    const e2e::Tone expected[] = {{0.05, 0.1, hz_of(divisor_of(880))},  {0.17, 0.05, hz_of(divisor_of(987))},
                                  {0.22, 0.05, hz_of(divisor_of(1046))}, {0.32, 0.2, hz_of(divisor_of(200))},
                                  {0.52, 0.03, hz_of(divisor_of(2000))}};
    ASSERT_EQ(heard.size(), std::size(expected));
    for (size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        const double cycle_s = 1.0 / expected[i].frequency_hz;
        EXPECT_NEAR(heard[i].frequency_hz, expected[i].frequency_hz, 0.01);
        // Measured from edge to edge: up to a cycle short, and a retuned tone starts on the old one's edge.
        EXPECT_NEAR(heard[i].start_s, expected[i].start_s, cycle_s);
        EXPECT_NEAR(heard[i].length_s, expected[i].length_s, cycle_s);
    }
    EXPECT_TRUE(e2e::is_silent(stretch(samples, 0.0, 0.05)));
    EXPECT_TRUE(e2e::is_silent(stretch(samples, 0.151, 0.17)));
    EXPECT_TRUE(e2e::is_silent(stretch(samples, 0.271, 0.32)));
    EXPECT_FALSE(e2e::is_silent(stretch(samples, 0.0, 0.06)));
    EXPECT_NEAR(e2e::strongest_frequency_hz(samples), hz_of(divisor_of(200)), 0.01);
    EXPECT_NEAR(e2e::strongest_frequency_hz(stretch(samples, 0.0, 0.2)), hz_of(divisor_of(880)), 0.01);
    EXPECT_EQ(e2e::strongest_frequency_hz(stretch(samples, 0.0, 0.05)), 0.0);
}

TEST(Sound, TheFanfareTheLevelEndSignalAndTheSweepAreHeardAtTheirFrequencies)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const std::string audio = ::testing::TempDir() + "sound_probe.raw";
    std::remove(audio.c_str());
    {
        e2e::Program probe(display, E2E_SOUND_PROBE, {}, ::testing::TempDir(), e2e::recording_audio_to(audio));
        int status = -1;
        ASSERT_TRUE(probe.wait_end(60000, status));
        EXPECT_EQ(status, 0);
    }
    const std::vector<float> samples = e2e::read_audio(audio);
    const std::vector<std::vector<e2e::Tone>> heard = effects_heard(samples);

    struct EffectCase {
        const char* name;
        std::vector<Heard> tones;
    };
    const EffectCase cases[] = {
        {"match start", fanfare()},
        {"level end", steps(level_end_divisors())},
        {"match end", steps(match_end_divisors())},
    };
    SCOPED_TRACE(listing(heard));
    ASSERT_EQ(heard.size(), std::size(cases));
    double silent_from_s = 0.0;
    for (size_t e = 0; e < heard.size(); ++e) {
        const EffectCase& c = cases[e];
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(e2e::is_silent(stretch(samples, silent_from_s, heard[e].front().start_s - FIRST_HALF_CYCLE_S - 0.005)));
        silent_from_s = heard[e].back().end_s() + 0.01;
        ASSERT_EQ(heard[e].size(), c.tones.size());
        // The recording runs slow (e2e::AUDIO_RATE_HZ); within an effect the notes keep their
        // lengths to each other.
        double heard_s = 0.0;
        double expected_s = 0.0;
        for (size_t i = 0; i < c.tones.size(); ++i) {
            heard_s += heard[e][i].length_s;
            expected_s += c.tones[i].length_s;
        }
        const double slow = heard_s / expected_s;
        EXPECT_GT(slow, 0.9);
        EXPECT_LT(slow, 1.5);
        for (size_t i = 0; i < c.tones.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(heard[e][i].frequency_hz, c.tones[i].hz, c.tones[i].hz * 0.005);
            // Changes reach the recording with its buffers of 10.7 ms.
            EXPECT_NEAR(heard[e][i].length_s / slow, c.tones[i].length_s, c.tones[i].length_s * 0.2 + 0.02);
        }
    }
    EXPECT_TRUE(e2e::is_silent(stretch(samples, silent_from_s, e2e::seconds_of(samples.size()))));

    // 45 of the fanfare's 82 units are 1174 Hz, 28 are 880 Hz.
    const double fanfare_end_s = heard[0].back().end_s() + 0.01;
    EXPECT_NEAR(e2e::strongest_frequency_hz(stretch(samples, 0.0, fanfare_end_s)), hz_of(divisor_of(1174)), 1.0);
}

}  // namespace
