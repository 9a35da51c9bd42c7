#pragma once
#include <SDL.h>

#include <cstdint>
#include <optional>

// What the X server behind a window says about the desktop; nothing under other window systems.
struct KeyRepeatRate {
    uint64_t delay_ns;
    uint64_t interval_ns;
};
std::optional<KeyRepeatRate> desktop_key_repeat(SDL_Window* window);

// An X server without DRI2 and DRI3 (Xvfb, a remote display) renders OpenGL on the processor.
// Knowing it before any OpenGL renderer is made keeps the rasteriser, its threads and its memory
// out of the process altogether.
bool x_server_without_direct_rendering(SDL_Window* window);
