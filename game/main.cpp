// pairfall: start-up, then the main menu until the players leave; or a recording played back.
#include <csignal>
#include <cstdio>

#include "common/command_line.h"
#include "game/match/program_run.h"
#include "game/net/net_session.h"
#include "game/options/options.h"
#include "game/replay/recorder.h"
#include "game/replay/replay.h"
#include "platform/recorded_input.h"
#include "platform/sdl/replay_pace.h"
#include "platform/sdl/sdl_backend.h"

namespace {

int play()
{
    SdlBackend backend("pairfall");
    boot_machine(backend);
    if (options().net_role != NetRole::NONE) {
        NetworkPlay play;
        play.role = options().net_role;
        play.host_name = options().net_host;
        play.port = options().net_port;
        play.record_file = options().record_file;
        return play_network_game(backend, play);
    }
    Recorder recorder(options().record_file);
    const int status = run_program();
    recorder.finish(status);
    return status;
}

int replay()
{
    const Options& chosen = options();
    const std::optional<Recording> recording = load_replay(chosen.replay_file, chosen.force);
    if (!recording) {
        return 2;
    }
    ReplayDirectory directory(*recording);
    if (!directory.ready()) {
        return 2;
    }
    std::string line;
    int verdict = 0;
    if (chosen.verify) {
        verdict = verify_replay(*recording, line);
    } else {
        RecordedInput recorded(recording->events);
        ReplayCheck check(*recording);
        ReplayPace pace(chosen.speed);
        SdlBackend backend("pairfall");
        backend.play_back(&recorded, &pace);
        boot_machine(backend);
        machine().input.begin(recording->start);
        run_program();
        verdict = check.verdict(machine().input.now_ns(), line);
    }
    std::printf("%s\n", line.c_str());
    return verdict;
}

}  // namespace

int main(int argc, char** argv)
{
    Options chosen;
    const CommandLineResult result =
        parse_command_line("pairfall", "The two-player falling-blocks game.", game_flags(), argc, argv, chosen);
    if (result != CommandLineResult::RUN) {
        return exit_status_of(result);
    }
    if (const std::string conflict = options_conflict(chosen); !conflict.empty()) {
        print_argument_error("pairfall", conflict);
        return 2;
    }
    set_options(chosen);
    // Under a file-size limit a write that goes past it fails as on a full disk, and the program
    // says so, instead of being ended by the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    return chosen.replay_file.empty() ? play() : replay();
}
