/*
 * Saves the picture under a centred plate, plane by plane, draws plate, frame and text over it,
 * and writes the picture back when the label ends. Constructor and destructor work from the same
 * offset_, width_ and under_, so these must not change in between. Labels that overlap must end in
 * reverse order, since the later one has saved the earlier one's pixels.
 */
#include "game/comforts/screen_label.h"

#include <algorithm>
#include <string>

#include "common/screen.h"
#include "game/rules/game_state.h"

namespace {

constexpr uint8_t LABEL_COLOUR = 15;
constexpr uint8_t LEFTMOST_PIXEL = 0x80;
constexpr uint8_t RIGHTMOST_PIXEL = 0x01;

// The game's drawing goes on with the planes it had selected.
class PlaneSelection {
public:
    // Reads both selections as it is built, so it must stand before the first select call of its
    // scope.
    PlaneSelection() : map_mask_(machine().video.planar.map_mask()), read_plane_(machine().video.planar.read_plane()) {}
    ~PlaneSelection()
    {
        select_planes(map_mask_);
        select_read_plane(read_plane_);
    }
    PlaneSelection(const PlaneSelection&) = delete;
    PlaneSelection& operator=(const PlaneSelection&) = delete;

private:
    uint8_t map_mask_;
    uint8_t read_plane_;
};

}  // namespace

ScreenLabel::ScreenLabel(const GameState& gs, std::string_view text)
{
    // With the text cut to LONGEST, the widest plate is 24 + 2 = 26 bytes, just the WIDEST that
    // under_ has room for.
    const int text_width = int(std::min<size_t>(text.size(), LONGEST));
    width_ = text_width + 2 * MARGIN_BYTES;
    offset_ = TOP_LINE * BYTES_PER_LINE + (BYTES_PER_LINE - width_) / 2;
    const PlaneSelection selection;
    for (uint8_t plane = 0; plane < 4; ++plane) {
        select_read_plane(plane);
        for (int line = 0; line < PLATE_LINES; ++line) {
            for (int byte = 0; byte < width_; ++byte) {
                // The saved lines are packed width_ bytes apart, not WIDEST, and the destructor
                // must index them the same way.
                under_[plane][size_t(line * width_ + byte)] = get_screen_byte(offset_ + line * BYTES_PER_LINE + byte);
            }
        }
    }
    // The plate black, then its frame one pixel wide in the label's colour.
    select_planes(ALL_PLANES);
    for (int line = 0; line < PLATE_LINES; ++line) {
        for (int byte = 0; byte < width_; ++byte) {
            put_screen_byte(offset_ + line * BYTES_PER_LINE + byte, 0);
        }
    }
    select_planes(LABEL_COLOUR);
    for (int byte = 0; byte < width_; ++byte) {
        put_screen_byte(offset_ + byte, 0xFF);
        put_screen_byte(offset_ + (PLATE_LINES - 1) * BYTES_PER_LINE + byte, 0xFF);
    }
    for (int line = 1; line < PLATE_LINES - 1; ++line) {
        put_screen_byte(offset_ + line * BYTES_PER_LINE, LEFTMOST_PIXEL);
        put_screen_byte(offset_ + line * BYTES_PER_LINE + width_ - 1, RIGHTMOST_PIXEL);
    }
    // draw_text gets no length, and a string_view need not end in a zero byte.
    const std::string shown(text.substr(0, size_t(text_width)));
    draw_text(gs.glyph_buffer.data(), shown.c_str(), offset_ + MARGIN_LINES * BYTES_PER_LINE + MARGIN_BYTES,
              LABEL_COLOUR, 1);
}

ScreenLabel::~ScreenLabel()
{
    const PlaneSelection selection;
    for (uint8_t plane = 0; plane < 4; ++plane) {
        select_planes(PLANE_MASKS[plane]);
        for (int line = 0; line < PLATE_LINES; ++line) {
            for (int byte = 0; byte < width_; ++byte) {
                put_screen_byte(offset_ + line * BYTES_PER_LINE + byte, under_[plane][size_t(line * width_ + byte)]);
            }
        }
    }
}
