#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "common/glyph_text.h"

struct GameState;

// A line of white text on black in the middle of the graphics screen, over the picture between the
// wells, for as long as the label lives; then the picture under it is back as it was.
class ScreenLabel {
public:
    static constexpr int LONGEST = 24;

    ScreenLabel(const GameState& gs, std::string_view text);
    ~ScreenLabel();
    ScreenLabel(const ScreenLabel&) = delete;
    ScreenLabel& operator=(const ScreenLabel&) = delete;

private:
    int32_t offset_ = 0;
    int width_ = 0;
    std::array<std::array<uint8_t, LONGEST * GLYPH_HEIGHT>, 4> under_{};
};
