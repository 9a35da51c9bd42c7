// pairfall: start-up, then the main menu until the players leave; or a recording played back.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "common/command_line.h"
#include "common/play_directory.h"
#include "game/computer/computer_opponent.h"
#include "game/computer/computer_seats.h"
#include "game/match/program_run.h"
#include "game/options/options.h"
#include "game/rules/game_state.h"
#include "game/replay/recorder.h"
#include "game/replay/replay.h"
#include "platform/recorded_input.h"
#include "platform/sdl/replay_pace.h"
#include "platform/sdl/sdl_backend.h"

namespace {

std::string replay_path;

int play()
{
    SdlBackend backend("pairfall");
    boot_machine(backend);
    Recorder recorder(options().record_file);
    const auto gs = std::make_unique<GameState>();
    // The computer's keys go into the input stream beside the keyboard's, and so into the
    // recording: a replay plays them back and has no computer of its own.
    std::unique_ptr<ComputerOpponent> computer;
    if (options().computer != ComputerSide::NONE) {
        computer = std::make_unique<ComputerOpponent>(*gs, options(), std::random_device{}());
        machine().input.set_source_beside(computer.get());
    }
    const int status = run_program(*gs);
    machine().input.set_source_beside(nullptr);
    recorder.finish(status);
    return status;
}

int replay()
{
    const Options& chosen = options();
    const std::optional<Recording> recording = load_replay(replay_path, chosen.replay_file, chosen.force);
    if (!recording) {
        return 2;
    }
    // The recording plays as it was played: the computer's keys are in it, and its sitting with
    // them; the reader has checked the bits.
    Options played = chosen;
    take_play_options(played, recording->play_options);
    sit_at_wells(played);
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
    // The files named on the command line are where the user was, wherever the game plays.
    if (!chosen.record_file.empty()) {
        chosen.record_file = std::filesystem::absolute(chosen.record_file).string();
    }
    if (!chosen.replay_file.empty()) {
        replay_path = std::filesystem::absolute(chosen.replay_file).string();
    }
    sit_at_wells(chosen);
    if (!enter_play_directory("pairfall", chosen.here)) {
        return 1;
    }
    // Under a file-size limit a write that goes past it fails as on a full disk, and the program
    // says so, instead of being ended by the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    return chosen.replay_file.empty() ? play() : replay();
}
