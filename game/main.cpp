// pairfall: start-up, then the main menu until the players leave.
#include <memory>

#include "common/video_services.h"
#include "game/game_state.h"
#include "game/keyboard_capture.h"
#include "game/main_menu.h"
#include "game/match_state.h"
#include "game/startup.h"
#include "platform/sdl/sdl_backend.h"

int main()
{
    SdlBackend backend("pairfall");
    boot_machine(backend);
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
