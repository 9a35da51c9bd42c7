#pragma once
#include <cstdint>

inline constexpr uint8_t MODE_TEXT = 0x03;
inline constexpr uint8_t MODE_GRAPHICS = 0x10;

// BIOS video service 00h: the display shows that screen, cleared to black.
void set_video_mode(uint8_t mode);
// BIOS video service 02h on page 0; row 25 puts the cursor out of sight.
void set_cursor(int column, int row);
// BIOS video service 10h, subfunction 00h.
void set_palette_register(uint8_t reg, uint8_t value);
// The text memory at B800:0000, 80 x 25 cells of character and attribute.
uint8_t* text_memory();
