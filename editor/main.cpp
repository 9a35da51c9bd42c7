// leveledit: edits level.dat in the current directory.
//
//   leveledit             with the mouse, as on a PC with a mouse driver
//   leveledit --no-mouse  as on a PC without one: squares are placed with the keyboard
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/video_services.h"
#include "editor/editor_menu.h"
#include "editor/editor_startup.h"
#include "editor/editor_state.h"
#include "platform/program_backend.h"

int main(int argc, char** argv)
{
    bool mouse_present = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-mouse") == 0) {
            mouse_present = false;
        } else {
            std::fprintf(stderr, "usage: leveledit [--no-mouse]\n");
            return 2;
        }
    }
    // Under a file-size limit a write that goes past it fails as on a full disk, and the program
    // says so, instead of being ended by the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::unique_ptr<Backend> backend = program_backend("leveledit", mouse_present);
    boot_machine(*backend);
    auto state = std::make_unique<EditorState>();
    try {
        if (start_editor(*state)) {
            editor_menu(*state);
        }
    } catch (const ProgramEnd&) {
    }
    // The editor leaves the display as it found it: in text mode.
    if (machine().video.mode != VideoMode::TEXT) {
        set_video_mode(MODE_TEXT);
    }
    return 0;
}
