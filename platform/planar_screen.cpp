#include "platform/planar_screen.h"

#include <cstring>

namespace {

// Spreads the 8 bits of a plane byte over 8 pixel bytes, leftmost pixel (bit 7) first, so that the
// chunky copy of 8 pixels is the four spread planes shifted by their weight and or-ed together.
constexpr std::array<uint64_t, 256> make_spread_table()
{
    std::array<uint64_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
        uint64_t spread = 0;
        for (int pixel = 0; pixel < 8; ++pixel) {
            if (value & (0x80 >> pixel)) {
                spread |= uint64_t{1} << (8 * pixel);
            }
        }
        table[value] = spread;
    }
    return table;
}
constexpr std::array<uint64_t, 256> SPREAD = make_spread_table();

bool inside(int32_t offset) { return offset >= 0 && offset < PlanarScreen::PLANE_BYTES; }

}  // namespace

void PlanarScreen::write(int32_t offset, uint8_t value)
{
    if (!inside(offset)) {
        return;
    }
    ++writes_;
    uint64_t pixels = 0;
    for (int plane = 0; plane < 4; ++plane) {
        if (map_mask_ & (1 << plane)) {
            planes_[plane][offset] = value;
        }
        pixels |= SPREAD[planes_[plane][offset]] << plane;
    }
    std::memcpy(&chunky_[offset * 8], &pixels, sizeof pixels);   // little-endian: byte 0 is pixel 0
}

uint8_t PlanarScreen::read(int32_t offset) const
{
    return inside(offset) ? planes_[read_plane_][offset] : 0;
}

void PlanarScreen::clear()
{
    for (auto& plane : planes_) {
        plane.fill(0);
    }
    chunky_.fill(0);
    ++writes_;
}
