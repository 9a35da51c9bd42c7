/*
 * Forwards mode, cursor, palette and text memory requests to the machine's video parts. Numbers
 * pass through unconverted, so the compile-time checks hold the programs' constants equal to the
 * platform's.
 */
#include "common/video_services.h"

#include "common/screen.h"
#include "platform/machine.h"

static_assert(MODE_TEXT == static_cast<uint8_t>(VideoMode::TEXT));
static_assert(MODE_GRAPHICS == static_cast<uint8_t>(VideoMode::GRAPHICS));
static_assert(SCREEN_LINES == PlanarScreen::LINES && BYTES_PER_LINE == PlanarScreen::BYTES_PER_LINE);

void set_video_mode(uint8_t mode) { machine().video.set_mode(mode); }
void set_cursor(int column, int row) { machine().video.text.set_cursor(column, row); }
void set_palette_register(uint8_t reg, uint8_t value) { machine().video.palette.set_register(reg, value); }
uint8_t* text_memory() { return machine().video.text.memory(); }
