#pragma once
#include <array>
#include <cstdint>

struct Rgb {
    uint8_t r, g, b;
};

// The sixteen EGA palette registers. Each holds a 6-bit colour (bits 0..2 blue, green, red at 2/3
// intensity, bits 3..5 the same at 1/3), as the attribute controller does; the mode set loads the
// standard values, in which colour 6 is brown rather than dark yellow.
class Palette {
public:
    static constexpr std::array<uint8_t, 16> STANDARD = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

    void set_register(uint8_t index, uint8_t value) { registers_[index & 0x0F] = value & 0x3F; }
    uint8_t get_register(uint8_t index) const { return registers_[index & 0x0F]; }
    void reset() { registers_ = STANDARD; }
    Rgb rgb(uint8_t colour_index) const { return ega_rgb(registers_[colour_index & 0x0F]); }

    static constexpr Rgb ega_rgb(uint8_t v)
    {
        auto level = [v](int high_bit, int low_bit) {
            return static_cast<uint8_t>(((v >> high_bit) & 1) * 0xAA + ((v >> low_bit) & 1) * 0x55);
        };
        return {level(2, 5), level(1, 4), level(0, 3)};
    }

private:
    std::array<uint8_t, 16> registers_ = STANDARD;
};
