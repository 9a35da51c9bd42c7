#pragma once

struct EditorState;

// What both ways of editing draw again before every wait for input: the grid lines, and the pen in
// the preview cell.
void draw_grid_and_pen(EditorState& state);
