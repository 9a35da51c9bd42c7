#pragma once

struct EditorState;

// Loads font.dat and level.dat from the current directory. Without font.dat it prints which file
// is missing and returns false: the program then ends, having shown nothing. Without level.dat the
// set is empty.
bool start_editor(EditorState& state);
