#include "common/video_services.h"

#include "platform/machine.h"

void set_video_mode(uint8_t mode) { machine().video.set_mode(mode); }
void set_cursor(int column, int row) { machine().video.text.set_cursor(column, row); }
void set_palette_register(uint8_t reg, uint8_t value) { machine().video.palette.set_register(reg, value); }
void flush_keyboard_dos() { machine().bios_keyboard.flush(); }
uint8_t* text_memory() { return machine().video.text.memory(); }
