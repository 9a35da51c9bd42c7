// leveledit: edits level.dat in the current directory.
#include <csignal>
#include <memory>

#include "common/command_line.h"
#include "common/video_services.h"
#include "editor/editor_menu.h"
#include "editor/editor_startup.h"
#include "editor/editor_state.h"
#include "platform/program_backend.h"

namespace {

struct EditorOptions {
    bool mouse_present = true;
};

constexpr Flag<EditorOptions> EDITOR_FLAGS[] = {
    {"--no-mouse", "", "as on a PC without a mouse driver: squares are placed with the keyboard",
     [](EditorOptions& options, std::string_view) {
         options.mouse_present = false;
         return true;
     }},
};

}  // namespace

int main(int argc, char** argv)
{
    EditorOptions chosen;
    switch (parse_command_line<EditorOptions>("leveledit", "The level editor: edits level.dat in the current directory.",
                                              EDITOR_FLAGS, argc, argv, chosen)) {
    case CommandLineResult::RUN:
        break;
    case CommandLineResult::ANSWERED:
        return 0;
    case CommandLineResult::BAD:
        return 2;
    }
    const bool mouse_present = chosen.mouse_present;
    // Under a file-size limit a write that goes past it fails as on a full disk, and the program
    // says so, instead of being ended by the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    auto state = std::make_unique<EditorState>();
    if (!load_editor_font(*state)) {
        return 0;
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
