#pragma once
#include <cstdint>

// The mouse driver's interrupt 33h functions that the level editor calls: 0 (reset, FFFFh when a
// mouse is there), 7 and 8 (the pointer's ranges), 1 and 2 (show and hide, counted by the driver)
// and 3 (the buttons, bit 0 left and bit 1 right, and the pointer in screen pixels).
inline constexpr uint16_t MOUSE_PRESENT = 0xFFFF;
inline constexpr uint8_t MOUSE_LEFT_BUTTON = 1;
inline constexpr uint8_t MOUSE_RIGHT_BUTTON = 2;

struct MouseReading {
    uint8_t buttons;
    int x;
    int y;
};

uint16_t reset_mouse();
void set_mouse_horizontal_range(int min_x, int max_x);
void set_mouse_vertical_range(int min_y, int max_y);
void show_mouse_pointer();
void hide_mouse_pointer();
// Function 3. A program that waits for a click reads the mouse again and again, so each reading
// goes through the backend's poll, which keeps the window alive and gives up the processor.
MouseReading read_mouse();
