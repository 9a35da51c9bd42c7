#pragma once
#include <array>
#include <cstdint>

// The drawing operations every picture of both programs is built from: the sequencer map mask,
// the graphics controller read map select, and byte stores and loads in graphics memory.
inline constexpr int SCREEN_LINES = 350;
inline constexpr int BYTES_PER_LINE = 80;
inline constexpr std::array<uint8_t, 4> PLANE_MASKS = {1, 2, 4, 8};
inline constexpr uint8_t ALL_PLANES = 15;

void select_planes(uint8_t mask);
void select_read_plane(uint8_t plane);
void put_screen_byte(int32_t offset, uint8_t value);
uint8_t get_screen_byte(int32_t offset);
