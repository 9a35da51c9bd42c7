#pragma once
#include <array>
#include <cstdint>
#include <cstring>

// The EGA 640 x 350 sixteen-colour screen: four bit planes of 28000 bytes behind one address space.
// A write stores its byte into every plane selected by the map mask (write mode 0 with the defaults:
// no rotation, no logical operation, all bits enabled, set/reset off); a read returns the byte of the
// plane chosen by the read map select. Offsets outside the 28000 bytes are dropped on write and read
// as 0, so a stray offset can never reach memory outside the planes.
// Spreads the 8 bits of a plane byte over 8 pixel bytes, leftmost pixel (bit 7) first: the bytes
// of a chunky picture that the plane's bits light.
inline constexpr std::array<uint64_t, 256> PLANE_BYTE_SPREAD = [] {
    std::array<uint64_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
        for (int pixel = 0; pixel < 8; ++pixel) {
            if (value & (0x80 >> pixel)) {
                table[value] |= uint64_t{1} << (8 * pixel);
            }
        }
    }
    return table;
}();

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

    // Inline: every byte either program draws comes through here.
    void write(int32_t offset, uint8_t value)
    {
        if (offset < 0 || offset >= PLANE_BYTES) {
            return;
        }
        ++writes_;
        // Held in a local: a store of a byte may alias the mask, and the compiler would read it again.
        const uint8_t mask = map_mask_;
        if (mask & 1) {
            planes_[0][offset] = value;
        }
        if (mask & 2) {
            planes_[1][offset] = value;
        }
        if (mask & 4) {
            planes_[2][offset] = value;
        }
        if (mask & 8) {
            planes_[3][offset] = value;
        }
        // The chunky copy is brought up to date only when someone looks at it: a run that is never
        // shown (a replay checked, a test) pays for the planes alone.
    }
    uint8_t read(int32_t offset) const
    {
        return offset >= 0 && offset < PLANE_BYTES ? planes_[read_plane_][offset] : 0;
    }

    uint8_t plane_byte(int plane, int32_t offset) const { return planes_[plane][offset]; }
    // The colour indices of the eight pixels of one byte offset, leftmost in the lowest byte.
    uint64_t eight_pixels(int32_t offset) const
    {
        return PLANE_BYTE_SPREAD[planes_[0][offset]] | PLANE_BYTE_SPREAD[planes_[1][offset]] << 1 |
               PLANE_BYTE_SPREAD[planes_[2][offset]] << 2 | PLANE_BYTE_SPREAD[planes_[3][offset]] << 3;
    }
    const uint8_t* plane(int plane) const { return planes_[plane].data(); }
    // Colour index 0..15 of one pixel, from the chunky copy.
    uint8_t pixel(int x, int y) const
    {
        refresh();
        return chunky_[y * WIDTH + x];
    }
    const uint8_t* pixels() const
    {
        refresh();
        return chunky_.data();
    }

    // All planes to 0; the mask and read plane are left as they were.
    void clear();

    // How many writes and clears the memory has had: a display that remembers the count sees at
    // once whether anything may have changed, without comparing 224000 pixels.
    uint64_t writes() const { return writes_; }

private:
    void refresh() const
    {
        if (refreshed_at_ != writes_) {
            rebuild_chunky();
        }
    }
    // The lines whose planes differ from those the chunky copy was made from get their pixels'
    // four plane bits again: comparing the planes once a frame costs less than marking every write.
    void rebuild_chunky() const;

    std::array<std::array<uint8_t, PLANE_BYTES>, 4> planes_{};
    mutable std::array<uint8_t, WIDTH * LINES> chunky_{};
    // The planes the chunky copy was made from, and the count of writes it was made at.
    mutable std::array<std::array<uint8_t, PLANE_BYTES>, 4> chunky_planes_{};
    mutable uint64_t refreshed_at_ = 0;
    uint8_t map_mask_ = 0x0F;
    uint8_t read_plane_ = 0;
    uint64_t writes_ = 0;
};
