/*
 * Passes plane selection and byte access to the machine's planar screen; callers select planes
 * first, then store or load bytes.
 */
#include "common/screen.h"

#include "platform/machine.h"

void select_planes(uint8_t mask) { machine().video.planar.select_planes(mask); }
void select_read_plane(uint8_t plane) { machine().video.planar.select_read_plane(plane); }
void put_screen_byte(int32_t offset, uint8_t value) { machine().video.planar.write(offset, value); }
uint8_t get_screen_byte(int32_t offset) { return machine().video.planar.read(offset); }
