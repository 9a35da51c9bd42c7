#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "common/glyph_text.h"
#include "common/screen.h"

struct GameState;

// A line of white text on a black plate with a white frame in the middle of the graphics screen,
// over the picture between the wells, for as long as the label lives; then the picture under it is
// back as it was. The plate is tall enough to cover the SPEED label there whole, so that nothing
// of it shows around the text.
class ScreenLabel {
public:
    static constexpr int LONGEST = 24;
    // Around the text: one byte (8 pixels) left and right, lines above and below.
    static constexpr int MARGIN_BYTES = 1;
    static constexpr int MARGIN_LINES = 10;
    static constexpr int PLATE_LINES = GLYPH_HEIGHT + 2 * MARGIN_LINES;
    static constexpr int TOP_LINE = SCREEN_LINES / 2 - GLYPH_HEIGHT / 2 - MARGIN_LINES;

    ScreenLabel(const GameState& gs, std::string_view text);
    ~ScreenLabel();
    ScreenLabel(const ScreenLabel&) = delete;
    ScreenLabel& operator=(const ScreenLabel&) = delete;

private:
    static constexpr int WIDEST = LONGEST + 2 * MARGIN_BYTES;

    int32_t offset_ = 0;   // of the plate's top left byte
    int width_ = 0;        // of the plate, in bytes
    std::array<std::array<uint8_t, WIDEST * PLATE_LINES>, 4> under_{};
};
