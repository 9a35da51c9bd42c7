#pragma once

struct EditorState;

// Edits record k of the level set on the graphics screen, with the mouse when a mouse driver
// answers, else with the keyboard; then asks for the speed and whether to keep the changes. Only a
// Y changes the record. Leaves the display in text mode.
void edit_level(EditorState& state, int k);
