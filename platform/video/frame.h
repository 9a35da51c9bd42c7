#pragma once
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/machine.h"

inline constexpr int FRAME_WIDTH = 640;
inline constexpr int FRAME_HEIGHT = 350;

// The picture the monitor shows at this moment: the graphics screen through the palette, or the text
// screen in the display's own 8 x 14 font (so both modes share one 640 x 350 picture), with blinking
// characters and the cursor taken from the time, and the mouse pointer on top while it is shown.
// One 0x00RRGGBB word a pixel, line by line.
void render_frame(const Machine& machine, uint64_t elapsed_ns, uint32_t* xrgb);
// The text screen's cell rows first_row..last_row alone, into their place in the picture, without
// the pointer: for a display that knows which rows changed.
void render_text_rows(const Machine& machine, uint64_t elapsed_ns, int first_row, int last_row, uint32_t* xrgb);

// When the picture next changes by itself: at the next phase of the cursor or of the blinking
// characters, where one of them is on the text screen; NO_BLINK when nothing on the screen blinks.
inline constexpr uint64_t NO_BLINK = UINT64_MAX;
uint64_t next_blink_ns(const Machine& machine, uint64_t elapsed_ns);
// Which phase of the blinking the screen is in now: it changes at next_blink_ns.
uint64_t blink_phase(const Machine& machine, uint64_t elapsed_ns);

// Remembers what the last picture was made from, so that a display refreshing 60 times a second
// renders only when video memory, the palette, the blink phase or the pointer has changed.
class FrameWatch {
public:
    // True when the picture may differ from the one at the last call to changed that returned true.
    bool differs(const Machine& machine, uint64_t elapsed_ns) const;
    // The same, and the picture of now is remembered when it differs.
    bool changed(const Machine& machine, uint64_t elapsed_ns);

private:
    struct Source {
        VideoMode mode;
        uint64_t blink_phase;
        std::array<uint8_t, 16> palette;
        bool pointer_shown;
        int pointer_x, pointer_y;
        int cursor_column, cursor_row;
        uint64_t planar_writes;
        bool operator==(const Source&) const = default;
    };
    static Source source_of(const Machine& machine, uint64_t elapsed_ns);
    Source source_{};
    bool remembered_ = false;
    // The text cells; graphics memory counts its own writes.
    std::array<uint8_t, TextScreen::BYTES> text_{};
};
