#pragma once
#include <cstdio>
#include <span>
#include <string_view>

#include "common/command_line.h"
#include "common/editor_ini_rows.h"
#include "common/ini_options.h"

// What the designer chose beyond the editor as it always was: filled once at start from the command
// line and the editor's section of pairfall.ini, then only read.
struct EditorOptions {
    bool mouse_present = true;
    // An installed editor edits the player's data directory; --here keeps it in the current one.
    bool here = false;
    // The options of pairfall.ini.
    bool goal_line = false;
    bool speed_in_view = false;
    bool readable_colours = false;
};

// The editor's command line: one row a flag.
std::span<const Flag<EditorOptions>> editor_flags();
// The editor's section of pairfall.ini: its rows (common/editor_ini_rows.h) bound to the record.
std::span<const IniOption<EditorOptions>> editor_ini_options();
void read_editor_ini(EditorOptions& options, std::FILE* complaints = stderr);

// The options in force: main sets them once; the tests set what a case needs.
const EditorOptions& editor_options();
void set_editor_options(const EditorOptions& chosen);
