#pragma once
#include <cstdint>

// The effects the game plays on the speaker. The callers decide whether sound is on.
inline constexpr uint8_t SFX_MATCH_START = 0;
inline constexpr uint8_t SFX_LEFT_TOPPED_OUT = 1;
inline constexpr uint8_t SFX_LEFT_CLEARED = 2;
inline constexpr uint8_t SFX_RIGHT_TOPPED_OUT = 3;
inline constexpr uint8_t SFX_RIGHT_CLEARED = 4;
inline constexpr uint8_t SFX_CLICK = 253;
inline constexpr uint8_t SFX_MATCH_END = 254;
inline constexpr uint8_t SFX_LEVEL_END = 255;

// Plays the effect and returns when it is over, with the speaker as silent as before. Other numbers
// play nothing.
void play_effect(uint8_t effect);

// Tones on the speaker, which the caller has switched on. A frequency of 0 or less, or one too
// high for the timer, is silence; one below its lowest tone (about 18 Hz) is that lowest tone.
// frequency_hz until the tick count has moved on by ticks; then, unless gap_hz is 0, gap_hz up to
// the next tick.
void play_note(int32_t frequency_hz, int32_t ticks, int32_t gap_hz);
// frequency_hz for on_count busy-loop iterations, then silence for off_count.
void play_busy_note(int32_t frequency_hz, int32_t on_count, int32_t off_count);
