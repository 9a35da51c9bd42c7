#pragma once

struct EditorState;

// Places squares into the grid with the mouse: a click on the palette chooses the pen, one on the
// grid puts it into the cell. Returns at a click of the right button.
void edit_with_mouse(EditorState& state);
