#pragma once
#include <cstdint>
#include <vector>

#include "platform/headless/headless_backend.h"

// A user who presses one key of the given BIOS key words every tick, drawn from a generator seeded
// by the input, so that the same input always plays the same keys. The run ends at last_tick at the
// latest: the backend then ends the program.
void press_keys_at_random(HeadlessBackend& backend, const std::vector<uint16_t>& keys, uint32_t seed);
uint32_t seed_of(const uint8_t* data, size_t size);
