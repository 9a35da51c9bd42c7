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
