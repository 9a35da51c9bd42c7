#include "game/match/program_run.h"

#include <cstdio>
#include <functional>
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
    MatchState ms;
    int status = 0;
    try {
        if (!play_program(gs, ms, RunStart::ALONE)) {
            status = CANNOT_START_STATUS;
        }
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    end_program(gs);
    return status;
}

bool play_program(GameState& gs, MatchState& ms, RunStart start)
{
    // Booting the machine forgets the repeat; in lockstep the options in force are those both
    // machines share.
    machine().key_repeat.independent = options().independent_repeat;
    if (start != RunStart::AFTER_LOCKSTEP && !start_up(gs)) {
        return false;
    }
    // A network match starts both machines alike from what they share, and skips the two steps
    // that belong to one machine alone. Neither side's pairfall.ini is in force while they play,
    // and the guest plays in a directory of the host's files that goes when the match ends, so no
    // ini is written; the keys one machine remembered in keys.dat are not the other's, and two key
    // tables that differ would part the machines at the first key (the shared options have
    // remember_keys off as well).
    if (start == RunStart::ALONE) {
        write_ini_where_missing();
        seats().keys_at_start(gs);
    }
    main_menu(gs, ms);
    return true;
}

void end_program(GameState& gs)
{
    remove_keyboard_handler();
    if (machine().video.mode != VideoMode::TEXT) {
        set_video_mode(MODE_TEXT);
    }
    for (std::FILE*& file : {std::ref(gs.level_file), std::ref(gs.prim_file)}) {
        if (file != nullptr) {
            std::fclose(file);
            file = nullptr;
        }
    }
}
