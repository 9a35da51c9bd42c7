/*
 * Binds each option row of the editor's ini section to a field of EditorOptions and keeps the one
 * copy of the options that editor_options hands out.
 */
#include "editor/editor_options.h"

#include <iterator>

namespace {

constexpr IniOption<EditorOptions> EDITOR_INI_OPTIONS[] = {
    {EDITOR_GOAL_LINE, &EditorOptions::goal_line},
    {EDITOR_SPEED_IN_VIEW, &EditorOptions::speed_in_view},
    {EDITOR_READABLE_COLOURS, &EditorOptions::readable_colours},
};
// A row added without a field bound to it here stops the build.
static_assert(std::size(EDITOR_INI_OPTIONS) == EDITOR_INI_ROWS.size(), "every row of the section bound");

// Holds the struct's own defaults until set_editor_options replaces it.
EditorOptions options_in_force;

}  // namespace

std::span<const IniOption<EditorOptions>> editor_ini_options() { return EDITOR_INI_OPTIONS; }

void read_editor_ini(EditorOptions& options, std::FILE* complaints)
{
    read_ini_options<EditorOptions>(INI_FILE_NAME, EDITOR_INI_SECTION, EDITOR_INI_OPTIONS, "leveledit", options,
                                    complaints);
}

const EditorOptions& editor_options() { return options_in_force; }
void set_editor_options(const EditorOptions& chosen) { options_in_force = chosen; }
