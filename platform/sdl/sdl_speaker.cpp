#include "platform/sdl/sdl_speaker.h"

#include <algorithm>
#include <cstdio>

#include "platform/sdl/quiet_stderr.h"

namespace {

// How far the stream may drift from the clock (the callback comes in bursts on some devices, and
// the sound card's crystal is not the processor's) before it is set back on time.
constexpr int64_t LARGEST_DRIFT_NS = 100'000'000;

}  // namespace

SdlSpeaker::SdlSpeaker(std::chrono::steady_clock::time_point start, const std::string& program) : start_(start)
{
    std::string why;
    {
        // ALSA reports every configuration it tried, several lines for a machine without sound.
        const QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            device_ = open_device();
        }
        why = SDL_GetError();
    }
    if (device_ == 0) {
        std::fprintf(stderr, "%s: playing without sound: %s\n", program.c_str(), why.c_str());
        return;
    }
    sound_device_ = true;
    SDL_PauseAudioDevice(device_, 0);
}

SDL_AudioDeviceID SdlSpeaker::open_device()
{
    SDL_AudioSpec want{};
    want.freq = SAMPLE_RATE_HZ;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = BUFFER_SAMPLES;
    want.callback = &SdlSpeaker::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

SdlSpeaker::~SdlSpeaker()
{
    if (closing_.joinable()) {
        closing_.join();
    }
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSpeaker::change(uint64_t at_ns, uint16_t divisor, bool enabled)
{
    if (!enabled && enabled_) {
        silent_since_ns_ = at_ns;
    }
    enabled_ = enabled;
    const bool reopen = device_ == 0 && sound_device_ && enabled;
    if (reopen) {
        if (closing_.joinable()) {
            closing_.join();
        }
        // The sound thread ended with the device, so its stream is set here: it starts anew, at
        // this note, however long the device takes to open.
        stream_started_ = false;
        resume_ns_ = at_ns;
        const QuietStderr quiet;
        device_ = open_device();
        sound_device_ = device_ != 0;   // a device that went away leaves silence from now on
    }
    if (device_ == 0) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        changes_.push_back({at_ns, divisor, enabled});
    }
    // The device plays from its first buffer on, which must find the note.
    if (reopen) {
        SDL_PauseAudioDevice(device_, 0);
    }
}

void SdlSpeaker::rest(uint64_t now_ns)
{
    if (device_ == 0 || enabled_ || now_ns < silent_since_ns_ + REST_AFTER_NS) {
        return;
    }
    {
        // The last changes are still to be played.
        const std::lock_guard lock(mutex_);
        if (!changes_.empty()) {
            return;
        }
    }
    // Closing waits for the sound thread to finish its buffer and for the device to drain, tens
    // of milliseconds that the program must not stand still for.
    closing_ = std::thread(SDL_CloseAudioDevice, device_);
    device_ = 0;
}

void SdlSpeaker::callback(void* self, Uint8* stream, int length)
{
    static_cast<SdlSpeaker*>(self)->fill(reinterpret_cast<float*>(stream), static_cast<size_t>(length) / sizeof(float));
}

uint64_t SdlSpeaker::stream_ns(uint64_t sample) const
{
    return stream_base_ns_ + sample * 1'000'000'000ull / SAMPLE_RATE_HZ;
}

void SdlSpeaker::fill(float* samples, size_t count)
{
    const auto now_ns = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
    const uint64_t buffer_ns = count * 1'000'000'000ull / SAMPLE_RATE_HZ;
    // This buffer is the stretch of time that ended just now: everything in it is known.
    const auto drift = static_cast<int64_t>(stream_ns(samples_rendered_) + buffer_ns - now_ns);
    if (!stream_started_ || drift > LARGEST_DRIFT_NS || drift < -LARGEST_DRIFT_NS) {
        stream_started_ = true;
        stream_base_ns_ = std::min(now_ns > buffer_ns ? now_ns - buffer_ns : 0, resume_ns_);
        resume_ns_ = NO_RESUME;
        samples_rendered_ = 0;
    }
    const uint64_t first_ns = stream_ns(samples_rendered_);
    const uint64_t end_ns = first_ns + buffer_ns;

    size_t done = 0;
    {
        const std::lock_guard lock(mutex_);
        while (!changes_.empty() && changes_.front().at_ns < end_ns) {
            const Change change = changes_.front();
            changes_.pop_front();
            // A change from before this buffer (the stream was set back) takes effect at its start.
            const uint64_t offset_ns = change.at_ns > first_ns ? change.at_ns - first_ns : 0;
            const size_t at = std::clamp<size_t>(offset_ns * SAMPLE_RATE_HZ / 1'000'000'000ull, done, count);
            wave_.render(samples + done, at - done);
            done = at;
            wave_.set(change.divisor, change.enabled);
        }
    }
    wave_.render(samples + done, count - done);
    samples_rendered_ += count;
}
