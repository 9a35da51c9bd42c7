// pairfall: start-up, then the main menu until the players leave; or a recording played back.
#include <csignal>
#include <cstdio>
#include <memory>

#include "common/command_line.h"
#include "common/video_services.h"
#include "game/match/keyboard_capture.h"
#include "game/match/main_menu.h"
#include "game/match/match_state.h"
#include "game/match/startup.h"
#include "game/options/options.h"
#include "game/replay/recorder.h"
#include "game/replay/replay.h"
#include "game/rules/game_state.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/recorded_input.h"
#include "platform/sdl/replay_pace.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// The program on a booted machine, to its end: its exit status.
int run_game()
{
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

int play()
{
    SdlBackend backend("pairfall");
    boot_machine(backend);
    Recorder recorder(options().record_file);
    const int status = run_game();
    recorder.finish(status);
    return status;
}

// A replay ends where its recording does, or a little after when the run goes otherwise.
uint64_t last_moment_ns(const Recording& recording)
{
    uint64_t last = recording.end_ns.value_or(0);
    if (!recording.events.empty()) {
        last = std::max(last, recording.events.back().at_ns);
    }
    if (!recording.checks.empty()) {
        last = std::max(last, recording.checks.back().at_ns);
    }
    return last;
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
    RecordedInput recorded(recording->events);
    ReplayCheck check(*recording);
    uint64_t end_ns = 0;
    if (chosen.verify) {
        HeadlessBackend::Options machine_options;
        machine_options.first_tick = recording->start.first_tick;
        machine_options.date = recording->start.date;
        machine_options.mouse_present = true;
        machine_options.end_tick = ticks_from_ns(last_moment_ns(*recording)) + 2;
        HeadlessBackend backend(machine_options);
        backend.feed_from(&recorded);
        boot_machine(backend);
        run_game();
        end_ns = machine().input.now_ns();
    } else {
        ReplayPace pace(chosen.speed);
        SdlBackend backend("pairfall");
        backend.play_back(&recorded, &pace);
        boot_machine(backend);
        machine().input.begin(recording->start);
        run_game();
        end_ns = machine().input.now_ns();
    }
    std::string line;
    const int verdict = check.verdict(end_ns, line);
    std::printf("%s\n", line.c_str());
    return verdict;
}

}  // namespace

int main(int argc, char** argv)
{
    Options chosen;
    switch (parse_command_line("pairfall", "The two-player falling-blocks game.", game_flags(), argc, argv, chosen)) {
    case CommandLineResult::RUN:
        break;
    case CommandLineResult::ANSWERED:
        return 0;
    case CommandLineResult::BAD:
        return 2;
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
