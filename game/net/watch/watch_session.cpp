#include "game/net/watch/watch_session.h"

#include <cstdio>

#include "common/data_file.h"
#include "game/match/main_menu.h"
#include "game/match/match_state.h"
#include "game/match/program_run.h"
#include "game/match/startup.h"
#include "game/net/transport.h"
#include "game/net/guest_directory.h"
#include "game/net/watch/watch_feed.h"
#include "game/options/invite_code.h"
#include "game/options/options.h"
#include "game/replay/play_options.h"
#include "game/replay/recorder.h"
#include "game/rules/game_state.h"
#include "platform/input/replay_pace.h"

namespace {

constexpr uint32_t CONNECT_MS = 5000;
static_assert(MAX_WATCH_DELAY_SECONDS == MAX_WATCH_DELAY_S);

void say(const std::string& line) { std::fprintf(stderr, "pairfall: %s\n", line.c_str()); }

// The program as the players' machines run it in lockstep: start-up and the menu, no more. The
// machine is left as the program left it, its last picture still shown.
int run_watched(GameState& gs, MatchState& ms)
{
    int status = 0;
    try {
        if (start_up(gs)) {
            main_menu(gs, ms);
        } else {
            status = CANNOT_START_STATUS;
        }
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    return status;
}

}  // namespace

int watch_network_game(const WatchPlay& play, const WatchMachine& machine_for)
{
    const std::string server = play.server_name + ":" + std::to_string(play.server_port);
    return watch_network_game(
        play, machine_for,
        [&play, &server](std::string& error) -> std::unique_ptr<Transport> {
            std::unique_ptr<Transport> link =
                connect_to_server(play.server_name, play.server_port, CONNECT_MS, [] { return true; }, error);
            if (link == nullptr) {
                error = "no answer from the server " + server;
            }
            return link;
        },
        [](const RelayAddress& to, std::string& error) -> std::unique_ptr<Transport> {
            std::unique_ptr<Transport> link = connect_to_server(to.host, to.port, CONNECT_MS, [] { return true; }, error);
            if (link == nullptr) {
                error = "no answer from the server " + relay_address_text(to) + " that the match is on";
            }
            return link;
        });
}

int watch_network_game(const WatchPlay& play, const WatchMachine& machine_for, const WatchConnect& connect,
                       const ConnectTo& connect_to)
{
    const std::string code = invite_code_text(play.code);
    WatchFeed feed(connect, play.code, play.delay_s, WatchFeed::RECONNECT_PAUSE_MS, connect_to);
    std::string error;
    if (!feed.begin(error)) {
        say("cannot watch " + code + ": " + error);
        return 1;
    }
    GuestDirectory directory(feed.files(), WATCHED_MATCH_FILE);
    if (!directory.ready()) {
        say("cannot watch " + code + ": no room for the host's files");
        return 1;
    }
    // The players play by none of their pairfall.ini's options that change play; nor does the
    // watcher's machine.
    const Options own = options();
    Options shared = own;
    apply_play_options(0, shared);
    set_options(shared);
    ReplayPace pace(1);
    pace.follow(&feed, uint64_t{feed.delay_ms()} * 1'000'000);
    const std::unique_ptr<Backend> backend = machine_for(feed, pace);
    if (backend == nullptr) {
        set_options(own);
        say("this build shows no watched match");
        return 2;
    }
    boot_machine(*backend);
    const Settings& settings = feed.settings();
    machine().input.begin({settings.first_tick, {settings.year, settings.month, settings.day}});
    backend->set_title("pairfall: watching " + code);
    auto gs = std::make_unique<GameState>();
    MatchState ms;
    feed.delivery().follow_match(*gs, ms);
    int status = 0;
    {
        Recorder recorder(play.record_file, play_options_of(options()), directory.last_match_file());
        status = run_watched(*gs, ms);
        recorder.finish(status);
    }
    set_options(own);
    std::printf("%s; the recording is kept as %s\n",
                feed.end_line().empty() ? "the players left the game" : feed.end_line().c_str(), WATCHED_MATCH_FILE);
    std::fflush(stdout);
    // A match watched to its end keeps its last picture in the window, as a replay does, the
    // title saying that the match is over, until the watcher closes it: a big screen does not
    // vanish at the final point. The headless machine holds nothing and ends here.
    if (status == 0 && !pace.left() && (feed.over() || feed.end_line().empty())) {
        backend->hold_picture();
    }
    end_program(*gs);
    return status;
}
