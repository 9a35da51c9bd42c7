#pragma once
#include <array>
#include <cstdint>

#include "platform/machine.h"

// The drawing operations every picture of both programs is built from: the sequencer map mask,
// the graphics controller read map select, and byte stores and loads in graphics memory.
inline constexpr int SCREEN_LINES = 350;
inline constexpr int BYTES_PER_LINE = 80;
inline constexpr std::array<uint8_t, 4> PLANE_MASKS = {1, 2, 4, 8};
inline constexpr uint8_t ALL_PLANES = 15;

// Inline, as the programs draw everything byte by byte through them.
inline void select_planes(uint8_t mask) { machine().video.planar.select_planes(mask); }
inline void select_read_plane(uint8_t plane) { machine().video.planar.select_read_plane(plane); }
inline void put_screen_byte(int32_t offset, uint8_t value) { machine().video.planar.write(offset, value); }
inline uint8_t get_screen_byte(int32_t offset) { return machine().video.planar.read(offset); }
