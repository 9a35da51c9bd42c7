#pragma once
#include <cstdint>

#include "platform/machine.h"

inline constexpr int FRAME_WIDTH = 640;
inline constexpr int FRAME_HEIGHT = 350;

// The picture the monitor shows at this moment: the graphics screen through the palette, or the text
// screen in the display's own 8 x 14 font (so both modes share one 640 x 350 picture), with blinking
// characters and the cursor taken from the time, and the mouse pointer on top while it is shown.
// One 0x00RRGGBB word a pixel, line by line.
void render_frame(const Machine& machine, uint64_t elapsed_ns, uint32_t* xrgb);
