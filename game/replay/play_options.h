#pragma once
#include <cstdint>

#include "game/options/options.h"

// The options of pairfall.ini that change what the game does or shows, one bit each, as a
// recording keeps them: a replay plays with those it was made with.
uint32_t play_options_of(const Options& options);
void apply_play_options(uint32_t bits, Options& options);
// The bits this program knows; a recording with others was made by a later one.
uint32_t known_play_options();
