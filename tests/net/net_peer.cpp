/*
 * Plays whole network matches between forked processes on the headless machine and collects what
 * each side reports. run_two_sides prepares the play directories, starts the host, then the guest
 * and the watchers, and reaps them until they are done or the deadline passes. In each side's
 * process, run_peer installs an observer that types keys, injects the wanted fault and takes
 * measurements while play_network_game runs. The processes share no memory, so results come back
 * through files in the side's directory. The host must start first: in a match through a server
 * the guest needs the code that the host prints.
 */
#include "net_peer.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/text_cells.h"
#include "game/match/match_state.h"
#include "game/match/match_watch.h"
#include "game/net/enet_transport.h"
#include "game/net/lockstep.h"
#include "game/net/lockstep_backend.h"
#include "game/net/messages.h"
#include "game/net/net_session.h"
#include "game/net/watch/watch_feed.h"
#include "game/net/watch/watch_session.h"
#include "game/options/invite_code.h"
#include "game/replay/state_hash.h"
#include "game/rules/game_state.h"
#include "platform/input/clock.h"
#include "platform/video/frame.h"
#include "platform/video/screenshot.h"
#include "platform/headless/headless_backend.h"
#include "game/simulated_player/simulated_player.h"

namespace fs = std::filesystem;

namespace {

namespace usage {
constexpr uint16_t A = 0x04, D = 0x07, P = 0x13, Q = 0x14, S = 0x16, W = 0x1A;
constexpr uint16_t RIGHT = 0x4F, LEFT = 0x50, DOWN = 0x51, UP = 0x52;
}  // namespace usage
// BIOS key words hold the scan code in the high byte and the character in the low one: Enter is
// 0x1C with 0x0D, and the arrows have no character, hence 00.
constexpr uint16_t BIOS_DOWN = 0x5000, BIOS_UP = 0x4800, BIOS_ENTER = 0x1C0D, BIOS_ESC = 0x011B;

// USB usages of the rated match's start: F1 (a new player), his name, Enter; y for yes.
namespace usage {
constexpr uint16_t F1 = 0x3A, B = 0x05, O = 0x12, Y = 0x1C, ENTER = 0x28, ESCAPE = 0x29;
}  // namespace usage

// The keys of both sides once the players are chosen, as in the unrated script.
void define_keys_script(HeadlessBackend& b, int side, uint32_t start)
{
    // The host's five taps fall at start + 20 to 28, the guest's four at start + 50 to 56, and the
    // host's last at start + 80. The match's key table fills in that order, so the groups must not
    // overlap.
    if (side == HOST_SIDE) {
        const uint16_t keys[] = {usage::Q, usage::A, usage::W, usage::D, usage::S};
        for (uint32_t i = 0; i < std::size(keys); ++i) {
            b.key_tap(start + 20 + 2 * i, keys[i]);
        }
        b.key_tap(start + 80, usage::P);
    } else {
        const uint16_t keys[] = {usage::LEFT, usage::UP, usage::RIGHT, usage::DOWN};
        for (uint32_t i = 0; i < std::size(keys); ++i) {
            b.key_tap(start + 50 + 2 * i, keys[i]);
        }
    }
}

// A rated match's start, step by step as the program comes to each: the host's START GAME and
// "ada", the guest's "bob" while he types, the host's yes, then the keys.
struct RatedStart {
    // 0 before the first call, 1 until the right player's name is asked, 2 until nobody is typing,
    // 3 when done. Both sides pass through the same stages whoever types, and the stage moves on
    // before keys are queued, so they are queued once.
    int stage = 0;
    void follow(HeadlessBackend& b, int side, uint32_t now)
    {
        if (stage == 0) {
            stage = 1;
            if (side == HOST_SIDE) {
                const uint16_t keys[] = {usage::ENTER, usage::F1, usage::A, usage::D, usage::A, usage::ENTER};
                for (uint32_t i = 0; i < std::size(keys); ++i) {
                    b.key_tap(now + 2 + 2 * i, keys[i]);
                }
            }
        } else if (stage == 1 && typing_player() == 1) {
            stage = 2;
            // For a side played elsewhere (a page), which types the right player's name now.
            std::printf("the right player's name is asked\n");
            // Standard output is buffered when it goes to a file, and _exit does not flush it, so
            // without this the waiting side would not see the line in time.
            std::fflush(stdout);
            if (side == GUEST_SIDE) {
                const uint16_t keys[] = {usage::F1, usage::B, usage::O, usage::B, usage::ENTER};
                for (uint32_t i = 0; i < std::size(keys); ++i) {
                    b.key_tap(now + 2 + 2 * i, keys[i]);
                }
            }
        } else if (stage == 2 && typing_player() == 0) {
            stage = 3;
            if (side == HOST_SIDE) {
                b.key_tap(now + 4, usage::Y);
            }
            // Yes comes at now + 4, and the first key to define at now + 26, since the script adds
            // its own 20 ticks to the start it is given.
            define_keys_script(b, side, now + 6);
        }
    }
};

// The lockstep tick of the host's last key of a rated match, from the tick its end picture came:
// far enough for the screens before it, and not within four ticks after a comparison of states.
uint32_t rated_last_key_tick(uint32_t end_tick)
{
    uint32_t tick = end_tick + 120;
    // Stops where the remainder by HASH_TICKS is from 8 to HASH_TICKS - 8, which needs HASH_TICKS
    // to be at least 16 or the loop would not end. The forger acts 4 ticks before this tick, where
    // the remainder is still 4 or more, so his change and the key fall between the same two
    // comparisons.
    while (tick % HASH_TICKS < 8 || tick % HASH_TICKS > HASH_TICKS - 8) {
        ++tick;
    }
    return tick;
}

// Characters outside printable ASCII become spaces, and each row ends in a newline, so the text
// has the same length for every screen and two screens can be compared as strings.
std::string text_screen_characters()
{
    std::string text;
    for (int row = 0; row < TEXT_ROWS; ++row) {
        for (int column = 0; column < TEXT_COLUMNS; ++column) {
            const uint8_t character = text_character_at(column, row);
            text += character >= 0x20 && character < 0x7F ? static_cast<char>(character) : ' ';
        }
        text += '\n';
    }
    return text;
}

// The side's script, in ticks of the lockstep clock from its start: the same on both machines.
void script(HeadlessBackend& b, int side, uint32_t start)
{
    // The host alone works the menu, with six keys at start + 2 to start + 7, before the first key
    // to define at start + 20.
    if (side == HOST_SIDE) {
        const uint16_t menu[] = {BIOS_DOWN, BIOS_DOWN, BIOS_ENTER, BIOS_UP, BIOS_UP, BIOS_ENTER};
        for (uint32_t i = 0; i < std::size(menu); ++i) {
            b.bios_key(start + 2 + i, menu[i]);
        }
    }
    define_keys_script(b, side, start);
}

// Asks the simulated player which keys change now, given the state of the game, and hands them to
// the backend at the current tick. Presses and releases are separate events, so a key stays down
// until the player reports its release.
void type_own_keys(HeadlessBackend& b, SimulatedPlayer& player, const GameState& gs)
{
    for (const KeyPress& key : player.keys_now(gs, b.ticks())) {
        key.down ? b.key_down(b.ticks(), key.usage) : b.key_up(b.ticks(), key.usage);
    }
}

}  // namespace

// Plays one side to its end in the calling process. It changes the working directory and boots the
// process-wide machine, so two sides cannot share a process. The observer holds the locals below
// by reference and does its work while play_network_game runs.
PeerResult run_peer(const PeerRun& run)
{
    fs::current_path(run.directory);
    HeadlessBackend::Options options;
    options.first_tick = run.side == HOST_SIDE ? run.first_tick : 99;   // the guest takes the host's
    options.end_tick = 6 * 60 * 60 * 18;
    HeadlessBackend backend(options);
    boot_machine(backend);
    auto gs = std::make_unique<GameState>();
    MatchState ms;
    PeerResult result;
    // These must be the keys that define_keys_script defines for the side; otherwise the simulated
    // player would press keys that do not move his well.
    SimulatedPlayer player(run.side, run.side == HOST_SIDE ? PlayerKeys{usage::A, usage::W, usage::D, usage::S}
                                                           : PlayerKeys{usage::LEFT, usage::UP, usage::RIGHT, usage::DOWN});
    // started is set when the match's backend is first seen, alone when an unrated match has lost
    // it again, and at_end when the host has queued his closing keys.
    bool started = false, at_end = false, alone = false;
    RatedStart rated_start;
    uint32_t rated_escape_tick = 0;
    uint32_t forge_tick = 0;
    bool forged = false;
    std::chrono::steady_clock::time_point real_start;
    uint32_t start_tick = 0;
    int16_t counted = 0;
    backend.observe([&](HeadlessBackend& b) {
        // The machine's backend is a LockstepBackend while the match runs and something else
        // before and after, so this cast, together with started, tells the three phases apart.
        auto* lockstep = dynamic_cast<LockstepBackend*>(machine().backend);
        if (lockstep == nullptr && run.rated && started) {
            // The server's answer: its screen kept as it is shown, then Esc. While the answer is
            // awaited the clock moves a millisecond a look at the server, so that the key comes
            // long after it.
            if (rated_escape_tick == 0) {
                rated_escape_tick = b.ticks() + 200;
                b.key_tap(rated_escape_tick, usage::ESCAPE);
                b.key_tap(rated_escape_tick + 20, usage::ESCAPE);
            }
            // The picture is written again to the same path whenever the text changes, so what
            // remains is the last text screen seen before Esc.
            if (machine().video.mode == VideoMode::TEXT && b.ticks() < rated_escape_tick) {
                std::string shown = text_screen_characters();
                if (!run.after_picture.empty() && shown != result.after_screen) {
                    write_screenshot(run.after_picture.string(), machine(), b.elapsed_ns());
                }
                result.after_screen = std::move(shown);
            }
            return;
        }
        if (lockstep == nullptr) {
            // Back on its own after a fault: a key once the reason has been shown for its seconds,
            // then out through the menu's EXIT.
            if (started && !alone) {
                // Set before the keys are queued, so the five Esc keys, 100 to 500 ticks from now,
                // are queued once. It also makes the result say that the match was not finished.
                alone = true;
                for (uint32_t after = 100; after <= 500; after += 100) {
                    b.bios_key(b.ticks() + after, BIOS_ESC);
                }
            }
            return;
        }
        // Two clocks are in use: faults and state comparisons go by this tick of the machine's
        // input clock, while keys are queued by the backend's own b.ticks().
        const uint32_t tick = ticks_from_ns(machine().input.now_ns());
        if (!started) {
            started = true;
            real_start = std::chrono::steady_clock::now();
            // Beside the recording, which listens to the input too.
            machine().input.on_delivered = [&result, recorded = machine().input.on_delivered](const InputEvent& event) {
                // Counts the other machine's keys, then passes the event on. The earlier handler
                // was copied into the capture before the assignment replaced it; without the call
                // below, the recording would miss its input.
                result.remote_keys += event.kind == InputKind::REMOTE_KEY;
                if (recorded) {
                    recorded(event);
                }
            };
            start_tick = b.ticks();
            if (!run.rated) {
                script(b, run.side, start_tick);
            }
        }
        // Called on each pass, unlike the script above, because the steps of a rated start wait
        // for the program to ask for names and cannot be queued in advance.
        if (run.rated) {
            rated_start.follow(b, run.side, b.ticks());
        }
        // Leaves without a goodbye to the other side and without a result file, as a crash would.
        // A tick of 0 means that the side does not die.
        if (run.die_at_tick != 0 && tick >= run.die_at_tick) {
            _exit(3);
        }
        if (run.corrupt_at_tick != 0 && tick == run.corrupt_at_tick) {
            // The score changes in this process alone, so the two states differ when the sides
            // next compare them.
            ms.score[1] += 1;
        }
        // The forger's end: the scores changed after the sides last compared their states and
        // before the match is over, so that the match ends alike and only his report lies.
        if (run.forges_end && forge_tick == 0 && ms.level_count > 0 && ms.level_index == ms.level_count &&
            !machine().keyboard_line.installed()) {
            // The guest works out the host's last key with the same function and from the same end
            // condition as the host does below, then acts 4 ticks ahead of it.
            forge_tick = rated_last_key_tick(tick) - 4;
        }
        if (forge_tick != 0 && tick >= forge_tick && !forged) {
            forged = true;
            // A score of 300 to 200 becomes 200 to 1300: the swap gives 200 to 300, and the second
            // player then gains 1000.
            std::swap(ms.score[0], ms.score[1]);
            ms.score[1] += 1000;
        }
        // Overwritten on each pass, so it ends as the last tick seen while the match's backend was
        // in place, which shows how soon a fault stopped the match.
        result.ticks = tick;
        if (run.real_time) {
            // Holds the run back to the pace of the wall clock. A due time already past makes
            // sleep_until return at once, so a side that lags is not slowed further.
            const auto due = real_start + std::chrono::nanoseconds(machine().input.now_ns());
            std::this_thread::sleep_until(due);
        }
        result.longest_stall_ns = lockstep->longest_stall_ns();
        result.delay_ticks = std::max(result.delay_ticks, lockstep->delay_ticks());
        // Each side types for his own well.
        if (machine().keyboard_line.installed() && ms.level_count > 0 && ms.level_outcome == OUTCOME_NONE) {
            // Typing stops between levels and at the end, so the simulated player's keys do not
            // reach the screens there.
            type_own_keys(b, player, *gs);
        }
        // The index grows when a level ends. Comparing it with counted takes one hash per growth,
        // at the first pass after it, so the lists of both sides can be compared entry by entry.
        if (ms.level_index > counted) {
            counted = ms.level_index;
            result.level_screens.push_back(screen_hash(machine()));
        }
        if (run.side == HOST_SIDE && !at_end && ms.level_count > 0 && ms.level_index == ms.level_count &&
            !machine().keyboard_line.installed()) {
            // Keeps later passes from queuing the closing keys again. Enter comes 20 ticks from
            // now, then Esc at 40 in an unrated match, or at 120 or more in a rated one.
            at_end = true;
            b.bios_key(b.ticks() + 20, BIOS_ENTER);
            // The wait is found on the lockstep tick and then added to b.ticks(), because the
            // backend queues keys by its own clock.
            if (run.rated) {
                // Past the rating change to the list of the host's own file, and out of it with a
                // key between two comparisons of the sides' states.
                b.bios_key(b.ticks() + (rated_last_key_tick(tick) - tick), BIOS_ESC);
            } else {
                b.bios_key(b.ticks() + 40, BIOS_ESC);
            }
        }
    });
    NetworkPlay play;
    play.role = run.side == HOST_SIDE ? NetRole::HOST : NetRole::JOIN;
    play.host_name = run.host_address;
    play.bind_address = run.host_address;
    play.port = run.port;
    // With a server, the host asks it for a match and the guest joins by code. The address that
    // served for binding and joining is then the server's.
    if (run.server_port != 0) {
        play.role = run.side == HOST_SIDE ? NetRole::ONLINE : NetRole::JOIN;
        play.server_name = run.host_address;
        play.server_port = run.server_port;
        play.by_code = true;
        play.code = run.code;
        play.rated = run.rated;
    }
    play_network_game(backend, play, *gs, ms);
    // A side that got no match at all also counts as finished, because alone needs a start first;
    // its 0 levels tell the difference.
    result.finished = !alone;
    result.levels = static_cast<uint32_t>(ms.level_index);
    result.final_state = game_state_hash(*gs, ms);
    char hex[3] = {};
    // Two digits for each key without spaces, so 0x10 and 0x1E give 101e, and the whole table
    // reads back as one word.
    for (const uint8_t key : gs->keys) {
        std::snprintf(hex, sizeof hex, "%02x", key);
        result.keys += hex;
    }
    return result;
}

// Writes one line of fields parted by spaces, with the number of level hashes just before them,
// and then the last screen as raw text up to the end of the file. read_result takes the fields in
// this order, so both must change together, and keys must not be empty or the next field would be
// read in its place.
void write_result(const fs::path& file, const PeerResult& r)
{
    std::ofstream out(file);
    out << r.finished << ' ' << r.final_state << ' ' << r.levels << ' ' << r.ticks << ' ' << r.longest_stall_ns << ' ' << r.delay_ticks
        << ' ' << r.remote_keys << ' ' << r.keys << ' ' << r.level_screens.size();
    for (const uint64_t hash : r.level_screens) {
        out << ' ' << hash;
    }
    out << '\n' << r.after_screen;
}

// Returns false for a missing, short or malformed file. A side that died leaves no file, and r
// then keeps the values it came with.
bool read_result(const fs::path& file, PeerResult& r)
{
    std::ifstream in(file);
    size_t screens = 0;
    // The limit on screens is checked before the resize, so a garbled count cannot ask for a huge
    // vector.
    if (!(in >> r.finished >> r.final_state >> r.levels >> r.ticks >> r.longest_stall_ns >> r.delay_ticks >> r.remote_keys >> r.keys >>
          screens) ||
        screens > 1000) {
        return false;
    }
    r.level_screens.resize(screens);
    for (uint64_t& hash : r.level_screens) {
        in >> hash;
    }
    // Judged before the rest is read, because reaching the end of the file there changes the
    // stream's state though the fields were good.
    const bool read = static_cast<bool>(in);
    // Skips the newline after the hashes, so that the screen starts with its first row.
    in.ignore(1);
    std::stringstream rest;
    rest << in.rdbuf();
    r.after_screen = rest.str();
    return read;
}

// Copies the four files fresh over whatever is there and leaves other files in the directory
// alone. A file that cannot be copied throws.
void make_play_directory(const fs::path& directory, const fs::path& data_directory)
{
    fs::create_directories(directory);
    for (const char* file : {"level.dat", "prim.pic", "fone.dat", "font.dat"}) {
        fs::copy_file(data_directory / file, directory / file, fs::copy_options::overwrite_existing);
    }
}

// Forks a process that plays one side and returns its id to the caller, who must reap it. The
// directory must exist already, because the child opens its output files there before it plays.
pid_t start_peer(const PeerRun& run)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int errors = open((run.directory / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errors, 2);
        const int output = open((run.directory / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output, 1);
        // The guest's directory for the host's files within the test's, so that a side killed on
        // purpose leaves nothing behind once the test's directory is gone.
        setenv("TMPDIR", run.directory.parent_path().c_str(), 1);
        if (run.file_size_limit != 0) {
            // A write past the limit then fails as on a full disk, as the game itself has it.
            std::signal(SIGXFSZ, SIG_IGN);
            // The limit holds for each file the child writes, its reports included, so it must
            // leave room for result.txt.
            const rlimit limit{run.file_size_limit, run.file_size_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        const PeerResult result = run_peer(run);
        // run_peer has changed the working directory by now, so run.directory must be an absolute
        // path for the result to land in it.
        write_result(run.directory / "result.txt", result);
        // Ends the child without the exit handlers and buffered output it inherited from the test
        // process.
        _exit(0);
    }
    return pid;
}

namespace {

// A missing file reads as an empty string, which lets callers poll for a file that is not there
// yet.
std::string read_text(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A connection to the server that is cut once so many packets came on it: it then says it was
// lost, as ENet says of a link that went away, and says so on standard error.
class CutLink : public Transport {
public:
    CutLink(std::unique_ptr<Transport> link, uint32_t cut_after) : link_(std::move(link)), cut_after_(cut_after) {}
    void send(std::span<const uint8_t> packet) override
    {
        if (!cut_) {
            link_->send(packet);
        }
    }
    std::optional<std::vector<uint8_t>> receive(uint32_t wait_ms) override
    {
        if (cut_) {
            return std::nullopt;
        }
        std::optional<std::vector<uint8_t>> packet = link_->receive(wait_ms);
        // Empty receives do not count. With cut_after 3, the third packet is still handed over
        // while the link closes behind it, and the next call returns nothing at once.
        if (packet && ++received_ == cut_after_) {
            std::fprintf(stderr, "the connection is cut after %u packets\n", received_);
            cut_ = true;
            link_->close();
        }
        return packet;
    }
    LinkState state() const override { return cut_ ? LinkState::LEFT : link_->state(); }
    uint32_t round_trip_ms() const override { return link_->round_trip_ms(); }
    uint32_t round_trip_spread_ms() const override { return link_->round_trip_spread_ms(); }
    void close() override
    {
        if (!cut_) {
            link_->close();
        }
    }

private:
    std::unique_ptr<Transport> link_;
    uint32_t cut_after_;
    uint32_t received_ = 0;
    bool cut_ = false;
};

// The watch on the headless machine, which runs as fast as what has come lets it.
pid_t start_watcher(const fs::path& directory, uint16_t server_port, uint64_t code, uint16_t delay_s, uint32_t cut_after)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // Both streams share this one open file and its position, so messages and errors follow
        // each other instead of overwriting.
        const int said = open((directory / "said.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(said, 1);
        dup2(said, 2);
        fs::current_path(directory);
        WatchPlay play;
        play.server_name = "127.0.0.1";
        play.server_port = server_port;
        play.code = code;
        play.delay_s = delay_s;
        play.record_file = (directory / "watched.pfr").string();
        const WatchMachine headless = [](WatchFeed& feed, ReplayPace&) -> std::unique_ptr<Backend> {
            HeadlessBackend::Options options;
            options.end_tick = 6 * 60 * 60 * 18;
            auto backend = std::make_unique<HeadlessBackend>(options);
            backend->feed_from(&feed);
            return backend;
        };
        // Counts successful connections, so that the first alone is wrapped in a CutLink. A failed
        // join does not use it up, and the connection made after the cut is a plain one that can
        // last.
        int connections = 0;
        const int status = cut_after == 0 ? watch_network_game(play, headless)
                                          : watch_network_game(play, headless, [&](std::string& error) -> std::unique_ptr<Transport> {
                                                std::unique_ptr<Transport> link =
                                                    EnetTransport::join(play.server_name, play.server_port, 5000, error);
                                                if (link != nullptr && connections++ == 0) {
                                                    return std::make_unique<CutLink>(std::move(link), cut_after);
                                                }
                                                return link;
                                            });
        std::fflush(stdout);
        _exit(status);
    }
    return pid;
}

}  // namespace

// The code the host wrote on its standard output, waited for up to timeout_ms; 0 for none.
uint64_t code_written(const fs::path& file, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = read_text(file);
        // Waits for the newline as well, so that a code only half written is not parsed. In "code:
        // ABC" the code starts 6 characters on and has 3. A whole line that does not parse gives 0
        // without further waiting.
        if (const size_t at = text.find("code: "); at != std::string::npos && text.find('\n', at) != std::string::npos) {
            return parse_invite_code(text.substr(at + 6, text.find('\n', at) - at - 6)).value_or(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// Plays one match, directly when server_port is 0 and through the server otherwise, and returns
// what both sides and the watchers left behind. Sides or watchers still running at the deadline
// are killed, so no child started here outlives the call.
MatchRun run_two_sides(const fs::path& directory, const fs::path& data_directory, uint16_t port, uint16_t server_port,
                       GuestFate fate, int timeout_s, uint32_t first_tick, const std::vector<WatcherRun>& watcher_runs = {},
                       bool rated = false, bool guest_forges = false)
{
    MatchRun match;
    const fs::path host_dir = directory / "host", guest_dir = directory / "guest";
    make_play_directory(host_dir, data_directory);
    make_play_directory(guest_dir, data_directory);
    PeerRun host_run;
    host_run.side = HOST_SIDE;
    host_run.port = port;
    host_run.directory = host_dir;
    host_run.first_tick = first_tick;
    host_run.rated = rated;
    // Copied once the shared fields are set: the port, first tick and rating go to both sides,
    // while what is set on either run afterwards stays with that side.
    PeerRun guest_run = host_run;
    guest_run.side = GUEST_SIDE;
    guest_run.directory = guest_dir;
    guest_run.die_at_tick = fate.dies_at_tick;
    guest_run.corrupt_at_tick = fate.corrupt_at_tick;
    host_run.server_port = guest_run.server_port = server_port;
    if (fate.server_port != 0) {
        guest_run.server_port = fate.server_port;
    }
    guest_run.file_size_limit = fate.file_size_limit;
    guest_run.forges_end = guest_forges;
    const pid_t host = start_peer(host_run);
    if (server_port != 0) {
        guest_run.code = code_written(host_dir / "stdout.txt", 10'000);
    } else {
        // The host listens before the guest knocks; a guest that comes too early is told no answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const pid_t guest = start_peer(guest_run);
    // The time-out and the watchers' start times count from here, so the wait for the host's code
    // does not shorten them.
    const auto began = std::chrono::steady_clock::now();
    const auto deadline = began + std::chrono::seconds(timeout_s);
    // -1 is a watcher not started yet, a positive number one that runs, and 0 one already reaped.
    std::vector<pid_t> watchers(watcher_runs.size(), -1);
    std::vector<std::chrono::steady_clock::time_point> watcher_began(watcher_runs.size());
    // Each stalled watcher: 0 not yet stopped, 1 stopped, 2 going on again.
    std::vector<int> stall(watcher_runs.size(), 0);
    match.watchers.resize(watcher_runs.size());
    int running = 2;
    bool host_done = false, guest_done = false;
    size_t watching = 0;
    // Each pass starts the watchers that are due, pauses or resumes them, and reaps at most one
    // child. A watcher not yet due when both sides have ended and no other watcher runs is not
    // started.
    while ((running > 0 || watching > 0) && std::chrono::steady_clock::now() < deadline) {
        for (size_t i = 0; i < watcher_runs.size(); ++i) {
            if (watchers[i] == -1 && std::chrono::steady_clock::now() >= began + std::chrono::milliseconds(watcher_runs[i].after_ms)) {
                const fs::path dir = directory / ("watcher-" + std::to_string(i));
                make_play_directory(dir, data_directory);
                watchers[i] = start_watcher(dir, watcher_runs[i].server_port != 0 ? watcher_runs[i].server_port : server_port,
                                            guest_run.code, watcher_runs[i].delay_s, watcher_runs[i].cut_after_packets);
                watcher_began[i] = std::chrono::steady_clock::now();
                match.watchers[i].recording = dir / "watched.pfr";
                ++watching;
            }
            const WatcherRun& run = watcher_runs[i];
            // With stop_at_ms 500 and stop_ms 2000, the watcher is stopped 500 ms after its start
            // and goes on at 2500 ms.
            const auto stop_at = watcher_began[i] + std::chrono::milliseconds(run.stop_at_ms);
            if (watchers[i] > 0 && run.stop_ms > 0 && stall[i] < 2 &&
                std::chrono::steady_clock::now() >= stop_at + std::chrono::milliseconds(stall[i] == 1 ? run.stop_ms : 0)) {
                kill(watchers[i], stall[i] == 0 ? SIGSTOP : SIGCONT);
                match.watchers[i].stopped = true;
                ++stall[i];
            }
        }
        int status = 0;
        // Takes any child of this process, so a child that the caller started itself would be
        // reaped here and its status lost.
        const pid_t done = waitpid(-1, &status, WNOHANG);
        // When no child has ended, done is 0 or -1, which can match the marks of reaped or
        // unstarted watchers; hence the check for a positive id below.
        const auto watcher = std::find(watchers.begin(), watchers.end(), done);
        if (done == host || done == guest) {
            (done == host ? host_done : guest_done) = true;
            --running;
        } else if (done > 0 && watcher != watchers.end()) {
            const size_t i = static_cast<size_t>(watcher - watchers.begin());
            match.watchers[i].status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            *watcher = 0;
            --watching;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Waiting after the kill leaves no zombie behind and makes sure that the side has stopped
    // writing before its files are read.
    for (const auto& [pid, done] : {std::pair{host, host_done}, std::pair{guest, guest_done}}) {
        if (!done) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    for (size_t i = 0; i < watchers.size(); ++i) {
        if (watchers[i] > 0) {
            // SIGKILL also ends a watcher that is still held by SIGSTOP.
            kill(watchers[i], SIGKILL);
            waitpid(watchers[i], nullptr, 0);
        }
        match.watchers[i].said = read_text(directory / ("watcher-" + std::to_string(i)) / "said.txt");
    }
    // Says that both sides exited in time, however they exited; a side that died on purpose
    // counts, and watchers do not.
    match.ended = running == 0;
    read_result(host_dir / "result.txt", match.host);
    read_result(guest_dir / "result.txt", match.guest);
    match.host_errors = read_text(host_dir / "stderr.txt");
    match.guest_errors = read_text(guest_dir / "stderr.txt");
    return match;
}

MatchRun run_match(const fs::path& directory, const fs::path& data_directory, uint16_t port, GuestFate fate,
                   int timeout_s, uint32_t first_tick)
{
    // The 0 stands for no server, so the guest connects straight to the host's port.
    return run_two_sides(directory, data_directory, port, 0, fate, timeout_s, first_tick);
}

MatchRun run_relay_match(const fs::path& directory, const fs::path& data_directory, uint16_t server_port,
                         GuestFate fate, int timeout_s, uint32_t first_tick, const std::vector<WatcherRun>& watchers)
{
    // The direct port is 0, because the two sides meet through the server.
    return run_two_sides(directory, data_directory, 0, server_port, fate, timeout_s, first_tick, watchers);
}

MatchRun run_rated_relay_match(const fs::path& directory, const fs::path& data_directory, uint16_t server_port,
                               int timeout_s, uint32_t first_tick, bool guest_forges)
{
    // A rated match runs without watchers or an injected fault; guest_forges alone makes the guest
    // misreport.
    return run_two_sides(directory, data_directory, 0, server_port, {}, timeout_s, first_tick, {}, true, guest_forges);
}
