#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sound/square_wave.h"

// The PC speaker on the sound card. The program's thread reports every change of the speaker with
// its time; the audio callback renders the wave a buffer behind the clock, so that every change
// falls on the sample of its time and a note lasts as long as the program held it. The sound
// thread wakes for every buffer, silent or not, so after a while of silence the device is closed,
// and opened again for the next note.
class SdlSpeaker {
public:
    static constexpr int SAMPLE_RATE_HZ = 48000;
    // Small buffers, so that an effect starts at once with the picture it belongs to.
    static constexpr int BUFFER_SAMPLES = 512;

    // Without a sound device the program plays silently and says so in one line.
    SdlSpeaker(std::chrono::steady_clock::time_point start, const std::string& program);
    ~SdlSpeaker();
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    void change(uint64_t at_ns, uint16_t divisor, bool enabled);
    // Called from the program's polls: closes the device once the speaker has been off a while.
    void rest(uint64_t now_ns);

private:
    struct Change {
        uint64_t at_ns;
        uint16_t divisor;
        bool enabled;
    };
    static constexpr uint64_t REST_AFTER_NS = 2'000'000'000;
    static constexpr uint64_t NO_RESUME = UINT64_MAX;

    SDL_AudioDeviceID open_device();
    static void callback(void* self, Uint8* stream, int length);
    void fill(float* samples, size_t count);
    uint64_t stream_ns(uint64_t sample) const;

    std::chrono::steady_clock::time_point start_;
    SDL_AudioDeviceID device_ = 0;   // 0 while closed
    bool sound_device_ = false;      // whether there is one to open
    bool enabled_ = false;
    uint64_t silent_since_ns_ = 0;
    // Where the stream of a device opened again for a note starts: at that note.
    uint64_t resume_ns_ = NO_RESUME;
    std::thread closing_;   // closes the device while the program goes on
    std::mutex mutex_;
    std::deque<Change> changes_;
    // The audio thread's own: the wave and the time of the first sample of the stream.
    SquareWave wave_{SAMPLE_RATE_HZ};
    bool stream_started_ = false;
    uint64_t stream_base_ns_ = 0;
    uint64_t samples_rendered_ = 0;
};
