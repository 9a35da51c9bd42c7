#include "platform/video/video.h"

void Video::set_mode(uint8_t mode_number)
{
    // Only the two modes the programs use exist on our adapter; the BIOS ignores others too.
    switch (static_cast<VideoMode>(mode_number)) {
    case VideoMode::TEXT:
        text.clear();
        break;
    case VideoMode::GRAPHICS:
        planar.clear();
        break;
    default:
        return;
    }
    mode = static_cast<VideoMode>(mode_number);
    palette.reset();
}
