/*
 * Keeps a copy of the four planes with one byte a pixel, brought up to date line by line. Both
 * functions end by noting the write count in refreshed_at_, which tells later readers that the
 * copy needs no rebuilding.
 */
#include "platform/video/planar_screen.h"

void PlanarScreen::rebuild_chunky() const
{
    for (int line = 0; line < LINES; ++line) {
        const size_t first = static_cast<size_t>(line) * BYTES_PER_LINE;
        bool same = true;
        for (int plane = 0; plane < 4; ++plane) {
            same = same && std::memcmp(&planes_[plane][first], &chunky_planes_[plane][first], BYTES_PER_LINE) == 0;
        }
        if (same) {
            continue;
        }
        for (int plane = 0; plane < 4; ++plane) {
            std::memcpy(&chunky_planes_[plane][first], &planes_[plane][first], BYTES_PER_LINE);
        }
        for (int32_t offset = line * BYTES_PER_LINE; offset < (line + 1) * BYTES_PER_LINE; ++offset) {
            const uint64_t pixels = eight_pixels(offset);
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
    for (auto& plane : chunky_planes_) {
        plane.fill(0);
    }
    // A clear counts as a write, so a display that remembers the count notices it.
    ++writes_;
    refreshed_at_ = writes_;
}
