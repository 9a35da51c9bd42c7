/*
 * Lists the editor's ini options, each with its key, its help text and the field it fills, and
 * keeps the options in force for the editor to read.
 */
#include "editor/options/editor_options.h"

namespace {

constexpr IniOption<EditorOptions> EDITOR_INI_OPTIONS[] = {
    {{"goal_line", false, "the level's goal line is drawn over the grid"}, &EditorOptions::goal_line},
    {{"speed_in_view", false, "the speed dialog opens on the level's own speed, with the level still in view"},
     &EditorOptions::speed_in_view},
    {{"readable_colours", false, "the number dialog's highlight in colours that read well"},
     &EditorOptions::readable_colours},
};

// Default values until set_editor_options copies a choice over them.
EditorOptions options_in_force;

}  // namespace

// The span stays valid for the whole run, since the table is static.
std::span<const IniOption<EditorOptions>> editor_ini_options() { return EDITOR_INI_OPTIONS; }

void read_editor_ini(EditorOptions& options)
{
    read_ini_options<EditorOptions>(INI_FILE_NAME, EDITOR_INI_SECTION, EDITOR_INI_OPTIONS, "leveledit", options);
}

const EditorOptions& editor_options() { return options_in_force; }
void set_editor_options(const EditorOptions& chosen) { options_in_force = chosen; }
