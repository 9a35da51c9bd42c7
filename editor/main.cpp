// leveledit: edits the level.dat of the play directory.
#include <csignal>
#include <memory>

#include "common/command_line.h"
#include "common/data_file.h"
#include "common/play_directory.h"
#include "common/video_services.h"
#include "editor/editor_menu.h"
#include "editor/editor_options.h"
#include "editor/editor_startup.h"
#include "editor/editor_state.h"
#include "platform/program_backend.h"

int main(int argc, char** argv)
{
    EditorOptions chosen;
    const CommandLineResult result = parse_command_line<EditorOptions>(
        "leveledit", "The level editor: edits the level.dat the game plays.", editor_flags(), argc, argv, chosen,
        ini_help_text(EDITOR_INI_SECTION, EDITOR_INI_ROWS));
    if (result != CommandLineResult::RUN) {
        return exit_status_of(result);
    }
    const bool mouse_present = chosen.mouse_present;
    if (!enter_play_directory("leveledit", chosen.here)) {
        return 1;
    }
    // pairfall.ini lies in the play directory. Its options are other fields than the flags'.
    read_editor_ini(chosen);
    set_editor_options(chosen);
    // Under a file-size limit a write that goes past it fails as on a full disk, and the program
    // says so, instead of being ended by the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    auto state = std::make_unique<EditorState>();
    if (!load_editor_font(*state)) {
        show_start_failure("leveledit", cannot_open_line());
        return CANNOT_START_STATUS;
    }
    const std::unique_ptr<Backend> backend = program_backend("leveledit", mouse_present);
    boot_machine(*backend);
    try {
        open_level_set(*state);
        editor_menu(*state);
    } catch (const ProgramEnd&) {
    }
    // The editor leaves the display as it found it: in text mode.
    if (machine().video.mode != VideoMode::TEXT) {
        set_video_mode(MODE_TEXT);
    }
    return 0;
}
