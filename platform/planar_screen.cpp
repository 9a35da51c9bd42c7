/*
 * Brings the copy with one byte per pixel up to date from the four planes, redoing only lines
 * marked stale.
 */
#include "platform/planar_screen.h"

void PlanarScreen::rebuild_chunky() const
{
    for (int line = 0; line < LINES; ++line) {
        if (!stale_lines_[line]) {
            continue;
        }
        stale_lines_[line] = false;
        for (int32_t offset = line * BYTES_PER_LINE; offset < (line + 1) * BYTES_PER_LINE; ++offset) {
            // Plane n supplies bit n of the colour: a pixel set in planes 0 and 2 gets 1 + 4 = 5.
            const uint64_t pixels = PLANE_BYTE_SPREAD[planes_[0][offset]] | PLANE_BYTE_SPREAD[planes_[1][offset]] << 1 |
                                    PLANE_BYTE_SPREAD[planes_[2][offset]] << 2 | PLANE_BYTE_SPREAD[planes_[3][offset]] << 3;
            std::memcpy(&chunky_[offset * 8], &pixels, sizeof pixels);   // little-endian: byte 0 is pixel 0
        }
    }
    refreshed_at_ = writes_;
}

void PlanarScreen::clear()
{
    for (auto& plane : planes_) {
        plane.fill(0);
    }
    chunky_.fill(0);
    // Planes and copy are both zero and already agree, so no line needs rebuilding.
    stale_lines_.fill(false);
    ++writes_;
    refreshed_at_ = writes_;
}
