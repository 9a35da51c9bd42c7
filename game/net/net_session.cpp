#include "game/net/net_session.h"


#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "common/bios_keys.h"
#include "common/command_line.h"
#include "common/data_file.h"
#include "common/system_services.h"
#include "common/text_cells.h"
#include "common/video_services.h"
#include "game/comforts/rating_secret.h"
#include "game/match/main_menu.h"
#include "game/match/match_watch.h"
#include "game/match/match_state.h"
#include "game/match/program_run.h"
#include "game/net/transport.h"
#include "game/net/guest_directory.h"
#include "game/net/lockstep_backend.h"
#include "game/net/net_start.h"
#include "game/net/rated_online.h"
#include "game/net/relay_transport.h"
#include "game/options/invite_code.h"
#include "game/replay/play_options.h"
#include "game/replay/recorder.h"
#include "game/replay/state_hash.h"
#include "game/rules/game_state.h"

namespace {

constexpr uint32_t CONNECT_MS = 5000;
constexpr uint8_t LINE_ATTRIBUTE = 0x07;
constexpr int LINE_ROW = 12;
// Why a match did not come about or ended stays on the screen this long at least, keys or not
// (a player may be pressing his keys as it comes), and then until a key, at most MAX.
constexpr uint32_t FAULT_MIN_TICKS = 3 * 182 / 10;
constexpr uint32_t FAULT_MAX_TICKS = 10 * 182 / 10;


namespace fs = std::filesystem;

// A fault is said on standard error too, for a bug report; what the session is doing is only shown.
enum class Said : uint8_t { SHOWN, ALSO_ON_STDERR };

void show_line(std::string_view text, Said said = Said::ALSO_ON_STDERR, std::string_view below = {})
{
    if (said == Said::ALSO_ON_STDERR) {
        std::fprintf(stderr, "pairfall: %.*s\n", int(text.size()), text.data());
    }
    if (machine().video.mode != VideoMode::TEXT) {
        set_video_mode(MODE_TEXT);
    }
    hide_cursor();
    fill_text_screen(0, LINE_ATTRIBUTE);
    int row = LINE_ROW;
    for (std::string_view line : {text, below}) {
        line = line.substr(0, TEXT_COLUMNS);
        write_text_characters(std::max(0, (TEXT_COLUMNS - int(line.size())) / 2), row, line);
        row += 2;
    }
}

// The line on the screen, and on standard error, for FAULT_MIN_TICKS and then until a key.
void hold_line(std::string_view text)
{
    show_line(text);
    // The window's clock catches up with real time at the first tick after the lockstep.
    wait_ticks(1);
    const uint32_t start = tick_count();
    for (;;) {
        poll_machine();
        const uint32_t shown = tick_count() - start;
        bool key = false;
        while (key_available()) {
            read_key();
            key = true;
        }
        if (shown >= FAULT_MAX_TICKS || (key && shown >= FAULT_MIN_TICKS)) {
            return;
        }
    }
}

// Both machines must play by the same rules, and the guest's pairfall.ini is not the host's: while
// they play in lockstep, none of its options that change play is on, on either side.
class SharedOptions {
public:
    SharedOptions() : own_(options())
    {
        Options shared = own_;
        reset_play_options(shared);
        set_options(shared);
    }
    ~SharedOptions() { set_options(own_); }
    SharedOptions(const SharedOptions&) = delete;
    SharedOptions& operator=(const SharedOptions&) = delete;

private:
    Options own_;
};

// Start-up and the menu on both machines in lockstep, recorded, until the program ends
// (ProgramEnd passes on) or a fault ends the match (returned; the machine is the backend's alone
// again). Each match's recording is kept as last_match_file.
// began is when the settings went out (the host) or came in (the guest): on real time, both
// machines count their ticks from the host's moment, which the guest puts half a round trip
// before its own.
NetFault play_in_lockstep(Backend& backend, Transport& link, int side, const Settings& settings,
                          std::chrono::steady_clock::time_point began, const std::string& record_file, GameState& gs,
                          MatchState& ms, const std::string& last_match_file = Recorder::LAST_MATCH_FILE,
                          bool rated = false)
{
    Lockstep lockstep(link, side,
                      delay_ticks_for(link.round_trip_settled(), link.round_trip_ms(), link.round_trip_spread_ms()));
    const StreamStart start{settings.first_tick, {settings.year, settings.month, settings.day}};
    std::optional<std::chrono::steady_clock::time_point> real_start;
    if (backend.real_time()) {
        real_start = began - std::chrono::milliseconds(side == GUEST_SIDE ? link.round_trip_ms() / 2 : 0);
    }
    LockstepBackend machine_backend(backend, lockstep, start, [&gs, &ms] { return game_state_hash(gs, ms); },
                                    real_start);
    machine_backend.delivery().follow_match(gs, ms);
    boot_machine(machine_backend);
    const SharedOptions shared;
    Recorder recorder(record_file, play_options_of(options()), last_match_file);
    std::optional<RatedOnlineWatch> rated_watch;
    if (rated) {
        rated_watch.emplace(recorder);
    }
    try {
        if (!play_program(gs, ms, RunStart::IN_LOCKSTEP)) {
            throw ProgramEnd{CANNOT_START_STATUS};
        }
        throw ProgramEnd{0};
    } catch (const NetworkEnd& end) {
        // The machines stopped agreeing or one of them is gone: the recording up to here is kept,
        // ending where this side's program goes on alone.
        recorder.stop();
        boot_machine(backend);
        return end.fault;
    } catch (const RatedMatchOver& over) {
        // Both sides stop here; the connection stays for the server's answer.
        recorder.finish(over.status);
        machine().input.intercept = nullptr;
        machine().backend = &backend;
        throw;
    } catch (const ProgramEnd& end) {
        recorder.finish(end.status);
        lockstep.leave(ByeReason::LEFT);
        machine().input.intercept = nullptr;
        machine().backend = &backend;
        throw;
    }
}

// This machine alone, from its start or, after a match its start-up began, from the menu.
[[noreturn]] void play_alone(GameState& gs, MatchState& ms, bool started)
{
    if (!play_program(gs, ms, started ? RunStart::AFTER_LOCKSTEP : RunStart::ALONE)) {
        throw ProgramEnd{CANNOT_START_STATUS};
    }
    throw ProgramEnd{0};
}

// Waits for the guest, or for the host's answer; Esc plays alone instead.
bool keep_waiting()
{
    // A whole tick, not a poll: in the window the picture is shown and the keys taken as each
    // tick begins.
    wait_ticks(1);
    while (key_available()) {
        if (key_character(read_key()) == CHAR_ESC) {
            return false;
        }
    }
    return true;
}

void host(Backend& backend, const NetworkPlay& play, GameState& gs, MatchState& ms)
{
    const StreamStart& own = machine().input.start();
    const Settings settings{own.first_tick, static_cast<uint16_t>(own.date.year), static_cast<uint8_t>(own.date.month),
                            static_cast<uint8_t>(own.date.day)};
    const std::string addresses = play.bind_address.empty() ? own_addresses() : play.bind_address;
    for (;;) {
        show_line("WAITING FOR THE OTHER PLAYER ON UDP PORT " + std::to_string(play.port) + "   (ESC: PLAY HERE)", Said::SHOWN,
                  addresses.empty() ? "" : "THIS MACHINE: " + addresses);
        std::string error;
        std::unique_ptr<Transport> link = wait_for_guest(play.port, play.bind_address, keep_waiting, error);
        if (link == nullptr) {
            hold_line("No match: " + error + ".");
            play_alone(gs, ms, false);
        }
        NetFault fault = greet_guest(*link, settings);
        if (fault == NetFault::NONE) {
            fault = play_in_lockstep(backend, *link, HOST_SIDE, settings, std::chrono::steady_clock::now(),
                                     play.record_file, gs, ms);
            hold_line(fault_text(fault));
            play_alone(gs, ms, true);
        }
        // A caller that was no player of ours, or of another version: told so, and the next one
        // may come.
        hold_line(fault_text(fault));
    }
}

std::string server_of(const NetworkPlay& play) { return play.server_name + ":" + std::to_string(play.server_port); }

// The connection to the relay server, or nothing with the line that says why.
std::unique_ptr<RelayTransport> reach_server(const NetworkPlay& play, std::string& error)
{
    show_line("CONNECTING TO THE SERVER " + server_of(play) + "   (ESC: PLAY HERE)", Said::SHOWN);
    std::unique_ptr<Transport> link =
        connect_to_server(play.server_name, play.server_port, CONNECT_MS, keep_waiting, error);
    if (link == nullptr) {
        if (error != LINK_STOPPED) {
            error = "no answer from the server " + server_of(play);
        }
        return nullptr;
    }
    // A join that this server sends on to the one that carries the match goes there, once.
    ConnectTo connect_to = [](const RelayAddress& to, std::string& error) -> std::unique_ptr<Transport> {
        show_line("CONNECTING TO THE SERVER " + relay_address_text(to) + "   (ESC: PLAY HERE)", Said::SHOWN);
        std::unique_ptr<Transport> there = connect_to_server(to.host, to.port, CONNECT_MS, keep_waiting, error);
        if (there == nullptr && error != LINK_STOPPED) {
            error = "no answer from the server " + relay_address_text(to) + " that the match is on";
        }
        return there;
    };
    return std::make_unique<RelayTransport>(std::move(link), std::move(connect_to));
}

// The guest's way to the host: straight to it, or through the server by the host's code.
std::unique_ptr<Transport> reach_host(const NetworkPlay& play, std::string& error)
{
    if (play.by_code) {
        std::unique_ptr<RelayTransport> relay = reach_server(play, error);
        if (relay != nullptr && !relay->join(play.code, error, play.rated)) {
            relay = nullptr;
        }
        return relay;
    }
    show_line("CONNECTING TO " + play.host_name + ":" + std::to_string(play.port) + "   (ESC: PLAY HERE)", Said::SHOWN);
    std::unique_ptr<Transport> link = connect_to_host(play.host_name, play.port, CONNECT_MS, keep_waiting, error);
    if (link == nullptr && error != LINK_STOPPED) {
        // Most hosts that do not answer sit behind a router that lets nobody in. The line fits the
        // screen's 80 columns with any address and port.
        error += " (behind a router? try --online)";
    }
    return link;
}

// The host's side through the relay server: a match opened there, its code shown where the
// players look (the screen, the window's title, standard output), then the guest who brings it.
void host_online(Backend& backend, const NetworkPlay& play, GameState& gs, MatchState& ms)
{
    const StreamStart& own = machine().input.start();
    const Settings settings{own.first_tick, static_cast<uint16_t>(own.date.year), static_cast<uint8_t>(own.date.month),
                            static_cast<uint8_t>(own.date.day)};
    std::string error;
    std::unique_ptr<RelayTransport> relay = reach_server(play, error);
    std::optional<uint64_t> code;
    if (relay != nullptr) {
        code = relay->open(error, play.rated);
    }
    bool paired = false;
    if (code) {
        const std::string text = invite_code_text(*code);
        std::printf("code: %s\n", text.c_str());
        std::fflush(stdout);
        backend.set_title("pairfall " + text);
        show_line("CODE " + text + ": WAITING FOR THE OTHER PLAYER   (ESC: PLAY HERE)", Said::SHOWN);
        while (!paired && error.empty()) {
            paired = relay->wait_for_other(LINK_WAIT_MS, error);
            if (!paired && error.empty() && !keep_waiting()) {
                error = LINK_STOPPED;
            }
        }
        backend.set_title("pairfall");
    }
    if (!paired) {
        if (relay != nullptr) {
            relay->close();
        }
        // Esc: the player chose to play here.
        if (error != LINK_STOPPED) {
            hold_line("No match: " + error + ".");
        }
        play_alone(gs, ms, false);
    }
    NetFault fault = greet_guest(*relay, settings);
    const bool started = fault == NetFault::NONE;
    if (started) {
        try {
            fault = play_in_lockstep(backend, *relay, HOST_SIDE, settings, std::chrono::steady_clock::now(),
                                     play.record_file, gs, ms, Recorder::LAST_MATCH_FILE, play.rated);
        } catch (const RatedMatchOver& over) {
            report_rated_match(*relay, over.end, play.secret_file);
            relay->close();
            throw ProgramEnd{0};
        }
    }
    hold_line(fault_text(fault));
    play_alone(gs, ms, started);
}

void join(Backend& backend, const NetworkPlay& play, GameState& gs, MatchState& ms)
{
    std::string error;
    std::unique_ptr<Transport> link = reach_host(play, error);
    NetFault fault = NetFault::NONE;
    if (link == nullptr && error == LINK_STOPPED) {
        // Esc: the player chose to play here.
    } else if (link == nullptr) {
        hold_line("No match: " + error + ".");
    } else {
        Settings settings;
        std::vector<FileMessage> files;
        fault = meet_host(*link, settings, files);
        const auto began = std::chrono::steady_clock::now();
        if (fault == NetFault::NONE) {
            GuestDirectory directory(files, Recorder::LAST_MATCH_FILE);
            try {
                fault = directory.ready() ? play_in_lockstep(backend, *link, GUEST_SIDE, settings, began,
                                                             play.record_file, gs, ms, directory.last_match_file(),
                                                             play.rated && play.by_code)
                                          : refuse(*link, NetFault::BAD_FILE);
            } catch (const RatedMatchOver& over) {
                // Only a guest who joined by code plays rated: his link is the relay's.
                report_rated_match(static_cast<RelayTransport&>(*link), over.end, play.secret_file);
                link->close();
                end_program(gs);
                throw ProgramEnd{0};
            }
            // The host's files, which go with the directory.
            end_program(gs);
        }
        hold_line(fault_text(fault));
        gs = GameState{};
        ms = MatchState{};
    }
    play_alone(gs, ms, false);
}

}  // namespace

int play_network_game(Backend& backend, const NetworkPlay& play, GameState& gs, MatchState& ms)
{
    NetworkPlay chosen = play;
    // The guest plays in a directory of its own; a recording named goes where it was asked for.
    if (!chosen.record_file.empty()) {
        chosen.record_file = fs::absolute(chosen.record_file).string();
    }
    chosen.secret_file = fs::absolute(SECRET_FILE).string();
    int status = 0;
    try {
        if (chosen.role == NetRole::HOST) {
            host(backend, chosen, gs, ms);
        } else if (chosen.role == NetRole::ONLINE) {
            host_online(backend, chosen, gs, ms);
        } else {
            join(backend, chosen, gs, ms);
        }
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    end_program(gs);
    return status;
}

int play_network_game(Backend& backend, const NetworkPlay& play)
{
    auto gs = std::make_unique<GameState>();
    MatchState ms;
    return play_network_game(backend, play, *gs, ms);
}
