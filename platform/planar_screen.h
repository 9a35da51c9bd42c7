#pragma once
#include <array>
#include <cstdint>

// The EGA 640 x 350 sixteen-colour screen: four bit planes of 28000 bytes behind one address space.
// A write stores its byte into every plane selected by the map mask (write mode 0 with the defaults:
// no rotation, no logical operation, all bits enabled, set/reset off); a read returns the byte of the
// plane chosen by the read map select. Offsets outside the 28000 bytes are dropped on write and read
// as 0, so a stray offset can never reach memory outside the planes.
class PlanarScreen {
public:
    static constexpr int WIDTH = 640;
    static constexpr int LINES = 350;
    static constexpr int BYTES_PER_LINE = 80;
    static constexpr int PLANE_BYTES = BYTES_PER_LINE * LINES;
    static_assert(PLANE_BYTES == 28000);

    void select_planes(uint8_t mask) { map_mask_ = mask & 0x0F; }
    void select_read_plane(uint8_t plane) { read_plane_ = plane & 0x03; }
    uint8_t map_mask() const { return map_mask_; }
    uint8_t read_plane() const { return read_plane_; }

    void write(int32_t offset, uint8_t value);
    uint8_t read(int32_t offset) const;

    uint8_t plane_byte(int plane, int32_t offset) const { return planes_[plane][offset]; }
    // Colour index 0..15 of one pixel, from the chunky copy kept up to date by every write.
    uint8_t pixel(int x, int y) const { return chunky_[y * WIDTH + x]; }
    const uint8_t* pixels() const { return chunky_.data(); }

    // All planes to 0; the mask and read plane are left as they were.
    void clear();

    // How many writes and clears the memory has had: a display that remembers the count sees at
    // once whether anything may have changed, without comparing 224000 pixels.
    uint64_t writes() const { return writes_; }

private:
    std::array<std::array<uint8_t, PLANE_BYTES>, 4> planes_{};
    std::array<uint8_t, WIDTH * LINES> chunky_{};
    uint8_t map_mask_ = 0x0F;
    uint8_t read_plane_ = 0;
    uint64_t writes_ = 0;
};
