// pairfall: start-up, then the main menu until the players leave.
#include <csignal>
#include <memory>

#include "common/video_services.h"
#include "game/game_state.h"
#include "game/keyboard_capture.h"
#include "game/main_menu.h"
#include "game/match_state.h"
#include "game/startup.h"
#include "platform/program_backend.h"

int main()
{
    // Under a file-size limit a write that goes past it fails as on a full disk, and the program
    // says so, instead of being ended by the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::unique_ptr<Backend> backend = program_backend("pairfall");
    boot_machine(*backend);
    auto gs = std::make_unique<GameState>();
    MatchState ms;
    int status = 0;
    try {
        if (start_up(*gs)) {
            main_menu(*gs, ms);
        }
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    // However the program ended (a closed window included), the keyboard is given back and a
    // program that left the text screen returns to it. One that ended at start-up never left it.
    remove_keyboard_handler();
    if (machine().video.mode != VideoMode::TEXT) {
        set_video_mode(MODE_TEXT);
    }
    return status;
}
