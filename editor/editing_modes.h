#pragma once

struct EditorState;

// The two ways of placing squares into the grid; each returns when the user has finished editing.
// Before every wait for input the grid lines and the pen preview are drawn again.
void edit_with_mouse(EditorState& state);
void edit_with_keyboard(EditorState& state);
// Both: the grid lines, and the pen in the preview cell.
void draw_grid_and_pen(EditorState& state);
