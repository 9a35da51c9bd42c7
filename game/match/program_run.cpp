#include "game/match/program_run.h"

#include <memory>

#include "common/data_file.h"
#include "common/video_services.h"
#include "game/comforts/key_comforts.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/main_menu.h"
#include "game/match/match_state.h"
#include "game/match/seats.h"
#include "game/match/startup.h"
#include "game/options/options.h"
#include "game/rules/game_state.h"

int run_program()
{
    // The game state holds the picture and glyph buffers: too big for the stack.
    const auto gs = std::make_unique<GameState>();
    return run_program(*gs);
}

int run_program(GameState& gs)
{
    machine().key_repeat.independent = options().independent_repeat;
    MatchState ms;
    int status = 0;
    try {
        if (start_up(gs)) {
            write_ini_where_missing();
            seats().keys_at_start(gs);
            main_menu(gs, ms);
        } else {
            status = CANNOT_START_STATUS;
        }
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    // A program that left the text screen returns to it. One that ended at start-up never left it.
    remove_keyboard_handler();
    if (machine().video.mode != VideoMode::TEXT) {
        set_video_mode(MODE_TEXT);
    }
    if (gs.level_file != nullptr) {
        std::fclose(gs.level_file);
    }
    if (gs.prim_file != nullptr) {
        std::fclose(gs.prim_file);
    }
    return status;
}
