#pragma once
#include "game/simulated_player/simulated_player.h"
#include "platform/headless/headless_backend.h"

// The keys the player wants now, typed on the headless machine's keyboard in this poll.
void type_keys(HeadlessBackend& backend, SimulatedPlayer& player, const GameState& gs);
