#pragma once
#include <cstdint>

#include "game/options/options.h"

// The options of pairfall.ini that change what the game does or shows, one bit each (their rows in
// game/options/game_ini_options.h give the bits), and the
// computer's sitting (bits 8-9 its wells, 10-12 its strength, 13 --rated, all 0 without it), as a
// recording keeps them: a replay plays with those it was made with, the computer's keys coming
// from the recording.
uint32_t play_options_of(const Options& options);
void apply_play_options(uint32_t bits, Options& options);
// The bits this program knows; a recording with others was made by a later one.
uint32_t known_play_options();
// Only known bits, and a strength of the computer's range where it plays.
bool play_options_valid(uint32_t bits);
// Every option a recording keeps back at its default: what both machines of a network match play
// with, whatever either player's pairfall.ini says.
void reset_play_options(Options& options);
