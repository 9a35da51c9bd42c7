// pairfall: start-up, then the main menu until the players leave.
#include <csignal>
#include <memory>

#include "common/play_directory.h"
#include "common/video_services.h"
#include "game/match/key_comforts.h"
#include "game/match/keyboard_capture.h"
#include "game/match/main_menu.h"
#include "game/match/match_state.h"
#include "game/match/startup.h"
#include "game/options/options.h"
#include "game/rules/game_state.h"
#include "platform/program_backend.h"

int main(int argc, char** argv)
{
    Options chosen;
    const CommandLineResult result = parse_command_line("pairfall", "The two-player falling-blocks game.",
                                                        game_flags(), argc, argv, chosen, ini_options_help());
    if (result != CommandLineResult::RUN) {
        return exit_status_of(result);
    }
    if (!enter_play_directory("pairfall", chosen.here)) {
        return 1;
    }
    // pairfall.ini lies in the play directory. Its options are other fields than the flags'.
    read_game_ini(chosen);
    set_options(chosen);
    // Under a file-size limit a write that goes past it fails as on a full disk, and the program
    // says so, instead of being ended by the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::unique_ptr<Backend> backend = program_backend("pairfall");
    boot_machine(*backend);
    machine().key_repeat.independent = options().independent_repeat;
    auto gs = std::make_unique<GameState>();
    MatchState ms;
    int status = 0;
    try {
        if (start_up(*gs)) {
            write_ini_where_missing();
            keys_at_start(*gs);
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
