#pragma once

struct EditorState;

// Places squares into the grid with the keyboard: the arrows move the cursor, + and - choose the
// pen, Enter puts it into the cell. Returns at Esc.
void edit_with_keyboard(EditorState& state);
