#pragma once

struct EditorState;

// Start-up in two steps. First font.dat from the current directory, before anything of the machine
// starts: without it the step prints which file is missing and returns false, and the program ends
// having opened no window and no sound device.
bool load_editor_font(EditorState& state);
// Then level.dat (without it the set is empty) and the menu's first state.
void open_level_set(EditorState& state);
// Both steps on a machine already running, as the tests run the editor.
bool start_editor(EditorState& state);
