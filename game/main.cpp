// pairfall: start-up, then the main menu until the players leave; or a recording played back.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "common/command_line.h"
#include "common/data_file.h"
#include "common/play_directory.h"
#include "game/computer/computer_opponent.h"
#include "game/computer/computer_seats.h"
#include "game/match/program_run.h"
#include "game/net/net_session.h"
#include "game/net/watch/watch_feed.h"
#include "game/net/watch/watch_session.h"
#include "game/options/net_address.h"
#include "game/options/options.h"
#include "game/replay/play_options.h"
#include "game/rules/game_state.h"
#include "game/replay/recorder.h"
#include "game/replay/replay.h"
#include "platform/headless/headless_backend.h"
#include "platform/program_backend.h"
#include "platform/input/recorded_input.h"
#include "platform/input/replay_pace.h"

namespace {

std::string replay_path;

// The relay server: the command line's, else pairfall.ini's, else the default.
void choose_server(std::string& name, uint16_t& port)
{
    name = std::string(DEFAULT_SERVER);
    port = DEFAULT_SERVER_PORT;
    if (!options().net_server.empty()) {
        name = options().net_server;
        port = options().net_server_port;
    } else if (!options().ini_server.empty()) {
        name = options().ini_server;
        port = options().ini_server_port;
    }
}

int play()
{
    const std::unique_ptr<Backend> backend = program_backend("pairfall");
    boot_machine(*backend);
    if (options().net_role != NetRole::NONE) {
        NetworkPlay play;
        play.role = options().net_role;
        play.host_name = options().net_host;
        play.port = options().net_port;
        play.by_code = options().net_by_code;
        play.code = options().net_code;
        play.rated = options().rated_against_computer;
        choose_server(play.server_name, play.server_port);
        play.record_file = options().record_file;
        return play_network_game(*backend, play);
    }
    const auto gs = std::make_unique<GameState>();
    // The computer's keys go into the input stream beside the keyboard's, and so into the
    // recording: a replay plays them back and has no computer of its own.
    std::unique_ptr<ComputerOpponent> computer;
    if (options().computer != ComputerSide::NONE) {
        computer = std::make_unique<ComputerOpponent>(*gs, options(), std::random_device{}());
        machine().input.set_source_beside(computer.get());
    }
    Recorder recorder(options().record_file, play_options_of(options()));
    const int status = run_program(*gs);
    recorder.finish(status);
    return status;
}

// A match of others followed through the relay server, in the window, at the replay's pace.
int watch()
{
    WatchPlay play;
    choose_server(play.server_name, play.server_port);
    play.code = options().net_code;
    play.delay_s = options().watch_delay_s;
    play.record_file = options().record_file;
    return watch_network_game(play, [](WatchFeed& feed, ReplayPace& pace) {
        std::unique_ptr<Backend> backend = program_backend("pairfall");
        return backend->play_back(&feed, &pace) ? std::move(backend) : nullptr;
    });
}

// The recording in the window, at the pace the user steers. Stopped by the user, it says where;
// run to its end, it says what --verify says of it, and the window keeps the last picture of a run
// that went as recorded until the user closes it.
int show_replay(const Recording& recording)
{
    RecordedInput recorded(recording.events);
    ReplayCheck check(recording);
    ReplayPace pace(options().speed, replay_end_ns(recording));
    const std::unique_ptr<Backend> backend = program_backend("pairfall");
    if (!backend->play_back(&recorded, &pace)) {
        std::fprintf(stderr, "pairfall: this build shows no replays; --verify checks one\n");
        return 2;
    }
    boot_machine(*backend);
    machine().input.begin(recording.start);
    const int status = run_program();
    if (pace.left()) {
        std::printf("%s\n", check.stopped_line().c_str());
        return 0;
    }
    std::string line;
    const int verdict = check.verdict(machine().input.now_ns(), status, line);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (verdict == 0) {
        backend->hold_picture();
    }
    return verdict;
}

int replay()
{
    const Options& chosen = options();
    const std::optional<Recording> recording = load_replay(replay_path, chosen.replay_file, chosen.force);
    if (!recording) {
        return 2;
    }
    // The replay plays with the options the recording was made with, whatever pairfall.ini says
    // now, and with its computer's sitting: the computer's keys are in the recording.
    Options recorded_options = chosen;
    apply_play_options(recording->play_options, recorded_options);
    sit_at_wells(recorded_options);
    ReplayDirectory directory(*recording);
    if (!directory.ready()) {
        return 2;
    }
    std::string line;
    if (chosen.verify) {
        const int verdict = verify_replay(*recording, headless_check_machine, line);
        std::printf("%s\n", line.c_str());
        return verdict;
    }
    return show_replay(*recording);
}

}  // namespace

int main(int argc, char** argv)
{
    Options chosen;
    const CommandLineResult result = parse_command_line("pairfall", "The two-player falling-blocks game.",
                                                        game_flags(), argc, argv, chosen, ini_options_help());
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
    if (!enter_play_directory("pairfall", chosen.here)) {
        return 1;
    }
    // pairfall.ini lies in the play directory. Its options are other fields than the flags'.
    read_game_ini(chosen);
    sit_at_wells(chosen);
    // Under a file-size limit a write that goes past it fails as on a full disk, and the program
    // says so, instead of being ended by the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    const int status = chosen.net_role == NetRole::WATCH ? watch() : chosen.replay_file.empty() ? play() : replay();
    if (!cannot_open_line().empty()) {
        show_start_failure("pairfall", cannot_open_line());
    }
    return status;
}
