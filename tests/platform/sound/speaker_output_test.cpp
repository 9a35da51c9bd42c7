#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_speaker.h"

namespace {

constexpr uint64_t MS = 1'000'000;

bool disk_audio_available()
{
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        if (std::string(SDL_GetAudioDriver(i)) == "disk") {
            return true;
        }
    }
    return false;
}

void sound(uint32_t hz, uint64_t ns)
{
    Speaker& speaker = machine().speaker;
    speaker.set_divisor(static_cast<uint16_t>(1193280 / hz));
    speaker.write_port_61h(speaker.read_port_61h() | Speaker::GATE_BITS);
    machine().backend->pass_time_ns(ns);
    speaker.write_port_61h(speaker.read_port_61h() & ~Speaker::GATE_BITS);
}

// Runs the real backend with SDL's disk audio driver, which writes what the sound card would
// play into a file of raw samples, and returns those samples.
std::vector<float> record(void (*program)())
{
    // A file for each test, since the tests run side by side.
    const std::string path =
        ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    {
        SdlBackend backend("speaker test");
        boot_machine(backend);
        program();
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// The first and the last sample that is not silence; first is the size when all is silent.
std::pair<size_t, size_t> sounding(const std::vector<float>& samples)
{
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0f) {
        ++first;
    }
    size_t last = samples.empty() ? 0 : samples.size() - 1;
    while (last > first && samples[last] == 0.0f) {
        --last;
    }
    return {first, last};
}

TEST(SpeakerOutput, An880HzToneSoundsAt880HzAndThe30000HzGapIsSilent)
{
    if (!disk_audio_available()) {
        GTEST_SKIP() << "SDL has no disk audio driver";
    }
    const std::vector<float> samples = record([] {
        machine().backend->pass_time_ns(200 * MS);
        sound(880, 1000 * MS);
        machine().backend->pass_time_ns(200 * MS);
        sound(30000, 500 * MS);
        machine().backend->pass_time_ns(200 * MS);
    });
    ASSERT_GT(samples.size(), size_t(SdlSpeaker::SAMPLE_RATE_HZ));

    const auto [first, last] = sounding(samples);
    ASSERT_LT(first, samples.size()) << "no sound at all";
    EXPECT_GT(first, size_t(SdlSpeaker::SAMPLE_RATE_HZ / 10)) << "the speaker was off at first";
    // One second of tone; the rest, the 30000 Hz tone included, is silence.
    const double tone_seconds = double(last - first) / SdlSpeaker::SAMPLE_RATE_HZ;
    EXPECT_GT(tone_seconds, 0.8);
    EXPECT_LT(tone_seconds, 1.2);
    EXPECT_GT(samples.size() - last, size_t(SdlSpeaker::SAMPLE_RATE_HZ * 6 / 10)) << "the gap tone must be silent";

    int crossings = 0;
    for (size_t i = first + 1; i <= last; ++i) {
        crossings += (samples[i - 1] < 0) != (samples[i] < 0) && samples[i] != 0.0f && samples[i - 1] != 0.0f;
    }
    const double measured_hz = crossings / 2.0 / tone_seconds;
    EXPECT_NEAR(measured_hz, 880.0, 8.8);
}

// After two seconds of silence the device is closed (so the sound thread stops waking), and the
// next note opens it again: SDL's disk driver starts its file anew then, and the file's stream
// begins with the whole note, as a stream a buffer behind the clock does.
TEST(SpeakerOutput, ALongSilenceClosesTheDeviceAndTheNextNoteOpensItWhole)
{
    if (!disk_audio_available()) {
        GTEST_SKIP() << "SDL has no disk audio driver";
    }
    const std::vector<float> samples = record([] {
        machine().backend->pass_time_ns(2500 * MS);
        sound(440, 300 * MS);
        machine().backend->pass_time_ns(200 * MS);
    });
    ASSERT_FALSE(samples.empty());
    const auto [first, last] = sounding(samples);
    EXPECT_LE(first, size_t(2 * SdlSpeaker::BUFFER_SAMPLES)) << "the silence before the note was kept";
    const double tone_seconds = double(last - first) / SdlSpeaker::SAMPLE_RATE_HZ;
    EXPECT_GT(tone_seconds, 0.25);
    EXPECT_LT(tone_seconds, 0.4);
}

}  // namespace
