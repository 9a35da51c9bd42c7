/*
 * Maps the game's command-line flags to fields of an Options, checks that the chosen options fit
 * together, and holds the options in force. Each row of the flag table joins a flag's texts to a
 * setter, which writes into the Options and returns false for a value it refuses. A setter sees
 * only what earlier flags left, so clashes are judged afterwards by options_conflict, from traces
 * such as the role, net_host, net_by_code and watch_given. Several setters write before they
 * judge, so an Options whose setter returned false may hold a half-read value. The options in
 * force are one shared copy, replaced whole by set_options.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "game/options/invite_code.h"
#include "game/options/net_address.h"
#include "game/options/options.h"

namespace {

// Pairs a word that --computer accepts with the side it stands for.
struct SideName {
    std::string_view name;
    ComputerSide side;
};
constexpr std::array<SideName, 3> SIDE_NAMES = {{
    {"left", ComputerSide::LEFT},
    {"right", ComputerSide::RIGHT},
    {"both", ComputerSide::BOTH},
}};

// Matches the whole word, case included: "left" is taken, "Left" and an empty value are refused
// and leave options.computer as it was.
bool set_computer(Options& options, std::string_view value)
{
    for (const SideName& side : SIDE_NAMES) {
        if (side.name == value) {
            options.computer = side.side;
            return true;
        }
    }
    return false;
}

// Takes exactly one digit within the strength bounds, so "3" gives '3' - '0' = 3, while "03", "3 "
// and an empty value are refused before anything is written.
bool set_strength(Options& options, std::string_view value)
{
    if (value.size() != 1 || value[0] < '0' + WEAKEST_STRENGTH || value[0] > '0' + STRONGEST_STRENGTH) {
        return false;
    }
    options.strength = value[0] - '0';
    return true;
}

bool set_rated(Options& options, std::string_view)
{
    options.rated_against_computer = true;
    return true;
}

// Serves both --record and --replay. An empty name is refused, because options_conflict reads an
// empty record_file or replay_file as the flag not being given.
bool set_file(std::string& file, std::string_view value)
{
    file = value;
    return !value.empty();
}

bool set_speed(Options& o, std::string_view value)
{
    int speed = 0;
    // from_chars skips no blanks and stops at the first character that is no digit: "8x" yields 8
    // but leaves end before the x, so the comparison with the value's end below refuses it. A
    // number too large for int sets error and leaves speed at 0.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), speed);
    o.speed = speed;
    return error == std::errc{} && end == value.data() + value.size() && speed >= 1 && speed <= MAX_REPLAY_SPEED;
}

// Takes the role whatever an earlier flag chose. What --join or --watch left in the other fields
// stays there, and options_conflict finds the clash by it.
bool set_host(Options& options, std::string_view value)
{
    options.net_role = NetRole::HOST;
    // Set before the value is looked at, so that a bare --host listens on the default port; a port
    // that is given then replaces it.
    options.net_port = DEFAULT_PORT;
    return value.empty() || parse_port(value, options.net_port);
}

// A code begins with a plus, which no host name does.
bool set_join(Options& options, std::string_view value)
{
    // Beside --host or --online, given before or after, the role stays theirs: the pair is
    // refused as a whole (options_conflict).
    if (options.net_role != NetRole::HOST && options.net_role != NetRole::ONLINE) {
        // A --join after --watch turns WATCH into JOIN here; watch_given still stands, and
        // options_conflict refuses the pair by it.
        options.net_role = NetRole::JOIN;
    }
    if (value.starts_with('+')) {
        const std::optional<uint64_t> code = parse_invite_code(value);
        // A code that cannot be read leaves net_by_code false and net_code 0, so that no code of
        // an earlier flag remains beside the refusal.
        options.net_by_code = code.has_value();
        options.net_code = code.value_or(0);
        return code.has_value();
    }
    return parse_host_and_port(value, options.net_host, options.net_port);
}

// Leaves the role alone, so --server may stand before or after the flag it belongs to;
// options_conflict checks that there is one.
bool set_server(Options& options, std::string_view value)
{
    return parse_host_and_port(value, options.net_server, options.net_server_port, DEFAULT_SERVER_PORT);
}

bool set_online(Options& options, std::string_view value)
{
    options.net_role = NetRole::ONLINE;
    // With no value net_server keeps what it already held, so --server HOST followed by a bare
    // --online still opens the match on HOST.
    return value.empty() || set_server(options, value);
}

bool set_watch(Options& options, std::string_view value)
{
    options.watch_given = true;
    // An earlier --host, --online or --join keeps its role. watch_given, set above in either case,
    // is then the trace by which options_conflict refuses the pair.
    if (options.net_role == NetRole::NONE) {
        options.net_role = NetRole::WATCH;
    }
    const std::optional<uint64_t> code = parse_invite_code(value);
    options.net_by_code = code.has_value();
    options.net_code = code.value_or(0);
    return code.has_value();
}

bool set_watch_delay(Options& options, std::string_view value)
{
    // Being unsigned, it makes from_chars refuse a minus sign: "-5" is an error, not a huge delay.
    unsigned seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // Clamped before it is narrowed to 16 bits: 65541 would otherwise wrap round to 5. The limit
    // itself is tested below on the full number, not on the clamped one.
    options.watch_delay_s = static_cast<uint16_t>(std::min(seconds, 65535u));
    options.watch_delay_given = true;
    return error == std::errc{} && end == value.data() + value.size() && seconds <= MAX_WATCH_DELAY_SECONDS;
}

// The game's flags, in the order of --help and of the manual page's OPTIONS. A new flag is one row:
// its name, its value's name (or ""), the line --help prints, what it sets, and the manual page's
// text; then "cmake --build build --target options_text" writes the page's rows again (a test
// holds the page to this table). Written out with its number: --help shows the rows as they are.
static_assert(DEFAULT_PORT == 7450 && DEFAULT_SERVER_PORT == 7451);
// --join has two rows for the sake of the help, one for an address and one for a code; both call
// set_join, which tells them apart by the leading plus. The two rows that end in true, --host and
// --online, have setters that accept an empty value and do something useful with it.
constexpr Flag<Options> GAME_FLAGS[] = {
    {"--here", "", "play in the current directory, as from the build tree, not in the player's data directory",
     [](Options& options, std::string_view) {
         options.here = true;
         return true;
     },
     "Play in the current directory, with the data files found there, as a game run from its build tree does, "
     "instead of in the player's data directory."},
    {"--record", "FILE", "write everything the game receives into FILE, to be replayed",
     [](Options& o, std::string_view v) { return set_file(o.record_file, v); },
     "Record everything the game receives, from its start to its end, into FILE."},
    {"--replay", "FILE", "play the recording FILE back in the window (Space stops, Right steps, Up/Down speed)",
     [](Options& o, std::string_view v) { return set_file(o.replay_file, v); },
     "Play the recording FILE back in the window at real speed: Space stops and goes on, Right lets one timer "
     "tick pass while stopped, Up and Down double and halve the speed, Esc ends it."},
    {"--verify", "", "with --replay: no window, as fast as possible; status 0 when every level end matches",
     [](Options& o, std::string_view) { return o.verify = true; },
     "With --replay: replay with no window, as fast as the computer allows, and check every level end; the "
     "status is 0 when all match the recording, 1 (with the first level that differs named) when one does not, "
     "2 for a file that is no good recording."},
    {"--speed", "N", "with --replay: N times real time (1 to 1024)", set_speed,
     "With --replay: play back at N times real speed, 1 to 1024."},
    {"--force", "", "with --replay: replay even when the play directory's files differ from the recording's",
     [](Options& o, std::string_view) { return o.force = true; },
     "With --replay: replay even when the data files differ from those the recording was made with."},
    {"--computer", "left|right|both", "the computer plays that well, or both", set_computer,
     "The computer plays the left or the right well, or both (a demonstration: no keys are defined, Esc leaves "
     "play and P pauses). The key definition asks only for the person's keys. It sees what a person sees and "
     "types no faster than a person could."},
    {"--strength", "1..5", "how well the computer plays: 1 a beginner, 5 its best (3 unless given)", set_strength,
     "How well the computer plays, from 1 (a beginner) to 5 (its best); 3 unless given."},
    {"--rated", "",
     "a match against the computer goes into the rating list as \"Computer N\"; with --online or --join +CODE "
     "the server rates the match on its list",
     set_rated,
     "A match against the computer goes into the rating list, the computer as \"Computer N\" by its strength; "
     "without it such a match is unrated. With --online or --join +CODE (both players give it) the server "
     "rates the match on its own list, checked by playing it again, and both see that list at its end; the "
     "names a player plays under are his by secret.dat in his play directory."},
    {"--host", "PORT", "wait for a player from another machine on UDP port PORT (7450), and play the left well",
     set_host,
     "Wait for a player from another machine on UDP port PORT (7450 unless given) and play the left well "
     "against him; the menus are the host's. The port must be let in through the firewall. Esc while waiting "
     "plays on this machine alone.",
     true},
    {"--join", "HOST[:PORT]", "play the right well against the player who hosts on HOST (port 7450)", set_join,
     "Play the right well against the player who hosts on HOST (port 7450 unless given). The match is played "
     "on the host's level and rating files; the guest's own files stay as they are."},
    {"--online", "HOST[:PORT]",
     "open a match on the relay server HOST (port 7451), show its invite code, and play the left well", set_online,
     "Open a match on the relay server HOST (port 7451 unless given; pairfall.ini's server, or localhost, where "
     "no HOST is given), show its invite code on the waiting screen, in the window's title and as a line "
     "\"code: +K7Q2-XW4M\" on standard output, and play the left well against the player who joins by it: for "
     "players who cannot reach each other directly, behind a home router or in a web browser. The code is good "
     "for one match, and for ten minutes while nobody joins.",
     true},
    {"--join", "+CODE", "play the right well in the match of the invite code, through the relay server", set_join,
     "Play the right well in the match of the invite code, through the relay server of --server (or of "
     "pairfall.ini). Case and the dash do not matter."},
    {"--server", "HOST[:PORT]", "the relay server of --join +CODE (pairfall.ini's server, or localhost)", set_server,
     "The relay server of --online and --join +CODE (port 7451 unless given)."},
    {"--watch", "+CODE", "watch the match of the invite code through the relay server, from its start, a few seconds behind",
     set_watch,
     "Watch the match of the invite code through the relay server of --server (or of pairfall.ini), from its "
     "start: the window runs it to the present at full speed, then follows it a few seconds behind the players, "
     "who see in their window's title how many watch. Space stops (for the delay at most), Up and Down change the "
     "speed, Esc ends the watch; nothing the watcher does reaches the players. The recording is kept as "
     "watched-match.pfr in the play directory; when the match is over, the window keeps its last picture until "
     "Esc or the window is closed."},
    {"--watch-delay", "SECONDS", "with --watch: how far behind the players (5, or the server's least; at most 600)",
     set_watch_delay,
     "With --watch: how far behind the players to follow them, 5 seconds unless given; never less than the "
     "server's least, at most 600."},
};

// Holds the defaults of Options until set_options is first called. Nothing here locks it.
Options options_in_force;

}  // namespace

// The span points into the constant table, which lives as long as the program, so a caller may
// keep it.
std::span<const Flag<Options>> game_flags() { return GAME_FLAGS; }

// Returns the line for the first clash found, or an empty string when the options go together. It
// must run after all flags are read, since a later flag may still change the role. The order of
// the tests decides which line a player sees when several apply.
std::string options_conflict(const Options& chosen)
{
    // A speed of 1 counts as none given.
    if (chosen.replay_file.empty() && (chosen.verify || chosen.force || chosen.speed != 1)) {
        return "--verify, --speed and --force go with --replay";
    }
    if (!chosen.replay_file.empty() && chosen.computer != ComputerSide::NONE) {
        return "--computer does not go with --replay: a recording plays with its own";
    }
    if (!chosen.replay_file.empty() && !chosen.record_file.empty()) {
        return "--record and --replay do not go together";
    }
    // Any network role is refused with a replay, online play and watching included.
    if (!chosen.replay_file.empty() && chosen.net_role != NetRole::NONE) {
        return "--replay plays on this machine alone: not with --host or --join";
    }
    if (!chosen.replay_file.empty() && chosen.rated_against_computer) {
        return "--rated does not go with --replay: a recording plays with its own";
    }
    // Stands before the tests for --host and --online, because --watch sets net_by_code as --join
    // +CODE does: "--watch +CODE --online" would otherwise be answered with the line about --join.
    if (chosen.watch_given && (chosen.net_role != NetRole::WATCH || !chosen.net_host.empty() || chosen.net_port != 0)) {
        return "--watch only watches: not with --host, --online or --join";
    }
    // set_join leaves the role HOST but still fills net_host or net_by_code, so either of them
    // beside this role betrays a --join, whichever flag came first.
    if (chosen.net_role == NetRole::HOST && (!chosen.net_host.empty() || chosen.net_by_code)) {
        return "--host and --join do not go together: one machine hosts, the other joins";
    }
    if (chosen.net_role == NetRole::ONLINE && (!chosen.net_host.empty() || chosen.net_by_code)) {
        return "--online and --join do not go together: one player opens the match, the other joins it";
    }
    // The delay has a value even when nobody asked for one, so only watch_delay_given tells that
    // the flag was used.
    if (chosen.watch_delay_given && chosen.net_role != NetRole::WATCH) {
        return "--watch-delay goes with --watch";
    }
    // net_by_code covers --join +CODE and --watch alike. A --join by address goes straight to the
    // host and leaves it false, so --server beside it is refused.
    if (!chosen.net_server.empty() && chosen.net_role != NetRole::ONLINE && !chosen.net_by_code) {
        return "--server goes with --online, --join +CODE or --watch";
    }
    // With no network role the flag passes, as it then rates a match against the computer.
    if (chosen.rated_against_computer && (chosen.net_role == NetRole::HOST ||
                                          (chosen.net_role == NetRole::JOIN && !chosen.net_by_code))) {
        return "--rated goes with --online or --join +CODE: a server rates the match";
    }
    if (chosen.computer != ComputerSide::NONE && chosen.net_role != NetRole::NONE) {
        return "--computer plays on this machine alone: not with --host or --join";
    }
    return {};
}

// Gives a reference to the shared copy, which changes under its holder at the next set_options.
// Whoever wants to put the options back later must copy them first, as watch_network_game does
// with own.
const Options& options() { return options_in_force; }
// Replaces every field at once; to change a few, copy options(), alter the copy and set that.
void set_options(const Options& chosen) { options_in_force = chosen; }
