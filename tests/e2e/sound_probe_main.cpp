// A program for the end-to-end tests of the sound: in a window of its own it plays the match-start
// fanfare, the level-end signal and the match-end sweep, each after a stretch of silence, and ends.
#include "common/system_services.h"
#include "e2e_harness.h"
#include "game/devices/sound_effects.h"
#include "platform/machine.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_speaker.h"

static_assert(SdlSpeaker::SAMPLE_RATE_HZ == e2e::AUDIO_RATE_HZ, "the tests read the recording at this rate");

namespace {

// Longer than any drift of the sound card behind the clock, so that the effects stand apart and the
// last one is on the card before the program ends.
constexpr uint64_t SILENCE_NS = 400'000'000;

// Just after a tick, so that the first note of an effect timed by the clock lasts its whole tick.
void wait_for_next_tick()
{
    const uint32_t tick = tick_count();
    while (tick_count() == tick) {
    }
}

}  // namespace

int main()
{
    SdlBackend backend("e2e sound probe");
    boot_machine(backend);
    try {
        for (uint8_t effect : {SFX_MATCH_START, SFX_LEVEL_END, SFX_MATCH_END}) {
            backend.pass_time_ns(SILENCE_NS);
            wait_for_next_tick();
            play_effect(effect);
        }
        backend.pass_time_ns(SILENCE_NS);
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    return 0;
}
