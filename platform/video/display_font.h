#pragma once
#include <cstdint>

// The display adapter's own 8 x 14 character set in code page 866, used for the text screen. Built
// from a console font at build time, like font.dat.
extern const uint8_t DISPLAY_FONT[256 * 14];
