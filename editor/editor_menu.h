#pragma once

struct EditorState;

// The editor's text-mode menu: edit, copy and delete levels, and leave with or without saving.
// Returns when the user leaves; a save that fails keeps the menu open with the changes.
void editor_menu(EditorState& state);
