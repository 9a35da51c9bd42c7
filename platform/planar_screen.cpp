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
    // Held in a local: a store of a byte may alias the mask, and the compiler would read it again.
    const uint8_t mask = map_mask_;
    for (int plane = 0; plane < 4; ++plane) {
        if (mask & (1 << plane)) {
            planes_[plane][offset] = value;
        }
    }
    // In the chunky copy each pixel byte holds its four plane bits. The spread byte of a pixel is 0
    // or 1, so spread x mask sets exactly the selected planes' bits of the pixels that are lit, and
    // the bits of the other planes are kept.
    constexpr uint64_t EVERY_PIXEL = 0x0101010101010101;
    uint64_t pixels = 0;
    std::memcpy(&pixels, &chunky_[offset * 8], sizeof pixels);   // little-endian: byte 0 is pixel 0
    pixels = (pixels & (EVERY_PIXEL * (0x0F & ~mask))) | SPREAD[value] * mask;
    std::memcpy(&chunky_[offset * 8], &pixels, sizeof pixels);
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
