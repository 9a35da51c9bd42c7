#pragma once
#include "platform/video/palette.h"
#include "platform/video/planar_screen.h"
#include "platform/video/text_screen.h"

// The display adapter: both screens, the palette, and which of the two screens the mode shows.
enum class VideoMode : uint8_t { TEXT = 0x03, GRAPHICS = 0x10 };

struct Video {
    PlanarScreen planar;
    TextScreen text;
    Palette palette;
    VideoMode mode = VideoMode::TEXT;

    // BIOS mode set: shows the chosen screen, cleared, with the standard palette.
    void set_mode(uint8_t mode_number);
};
