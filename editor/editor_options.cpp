#include "editor/editor_options.h"

#include <iterator>

namespace {

constexpr IniOption<EditorOptions> EDITOR_INI_OPTIONS[] = {
    {EDITOR_GOAL_LINE, &EditorOptions::goal_line},
    {EDITOR_SPEED_IN_VIEW, &EditorOptions::speed_in_view},
    {EDITOR_READABLE_COLOURS, &EditorOptions::readable_colours},
};

constexpr bool every_row_bound_in_its_place()
{
    if (std::size(EDITOR_INI_OPTIONS) != EDITOR_INI_ROWS.size()) {
        return false;
    }
    for (size_t i = 0; i < EDITOR_INI_ROWS.size(); ++i) {
        const IniOption<EditorOptions>& option = EDITOR_INI_OPTIONS[i];
        if (option.row.name != EDITOR_INI_ROWS[i].name || option.recording_bit != NOT_RECORDED ||
            EditorOptions{}.*option.field != option.row.default_on) {
            return false;
        }
    }
    return true;
}
// The game writes the section from EDITOR_INI_ROWS, the editor reads it through these bindings,
// each field's initialiser its row's default.
static_assert(every_row_bound_in_its_place(), "every row of the section bound, in the section's order");

// The editor's flags, in the order of --help and of the manual page's OPTIONS: as the game's
// (game/options/game_flags.cpp), a new flag is one row, and "cmake --build build --target
// options_text" writes the page's rows again.
constexpr Flag<EditorOptions> EDITOR_FLAGS[] = {
    {"--no-mouse", "", "as on a PC without a mouse driver: squares are placed with the keyboard",
     [](EditorOptions& options, std::string_view) {
         options.mouse_present = false;
         return true;
     },
     "Start as on a PC without a mouse driver: squares are placed with the keyboard."},
    {"--here", "", "edit the level.dat of the current directory, not the player's own",
     [](EditorOptions& options, std::string_view) {
         options.here = true;
         return true;
     },
     "Edit the `level.dat` of the current directory, as an editor run from the game's build tree does, instead "
     "of the player's own."},
};

// Holds the struct's own defaults until set_editor_options replaces it.
EditorOptions options_in_force;

}  // namespace

std::span<const Flag<EditorOptions>> editor_flags() { return EDITOR_FLAGS; }

std::span<const IniOption<EditorOptions>> editor_ini_options() { return EDITOR_INI_OPTIONS; }

void read_editor_ini(EditorOptions& options, std::FILE* complaints)
{
    read_ini_options<EditorOptions>(INI_FILE_NAME, EDITOR_INI_SECTION, EDITOR_INI_OPTIONS, "leveledit", options,
                                    complaints);
}

const EditorOptions& editor_options() { return options_in_force; }
void set_editor_options(const EditorOptions& chosen) { options_in_force = chosen; }
