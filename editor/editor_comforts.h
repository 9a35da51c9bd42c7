#pragma once
#include <cstdint>

struct EditorState;

// The editor's options of pairfall.ini, beside the grid editor: each does nothing while its option
// is off.
// goal_line: the game's goal line over the grid, in light red so that it stands out from the
// white grid lines, drawn again with them.
void grid_lines_drawn();
// speed_in_view: the speed is chosen on the editing screen, the level in view, starting from the
// level's own speed; false while the option is off, and the caller asks as it always did.
bool choose_speed_in_view(const EditorState& state, uint8_t fall_ticks, uint8_t& chosen);
