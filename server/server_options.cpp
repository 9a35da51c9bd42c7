/*
 * Turns the text of command line flags into the fields of ServerOptions and checks that the chosen
 * flags fit together. FLAGS ties a flag's name and help text to a setter, which stores the value
 * and returns whether it is acceptable. A setter judges its own flag alone, so rules between flags
 * wait for server_options_conflict, which needs the options as they stand after the whole command
 * line is read. That check leans on public_address_of for the address other servers are told.
 */
#include "server/server_options.h"

#include <charconv>

#include "game/net/relay_address.h"

namespace {

constexpr uint16_t REDIS_PORT = 6379;

// from_chars takes neither a sign nor leading space for an unsigned number, and the test of end
// refuses trailing text: "80x" stops at the x. A number too large for 64 bits comes back as a
// fault. value may already hold a number out of range when this returns false, as 70000 does for a
// port.
bool parse_number(std::string_view text, uint64_t low, uint64_t high, uint64_t& value)
{
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    return fault == std::errc{} && end == text.data() + text.size() && value >= low && value <= high;
}

bool set_port(ServerOptions& options, std::string_view value)
{
    uint64_t port = 0;
    if (!parse_number(value, 1, 65535, port)) {
        return false;
    }
    // The range check above keeps the number within 16 bits, so the cast loses nothing.
    options.port = static_cast<uint16_t>(port);
    return true;
}

bool set_bind(ServerOptions& options, std::string_view value)
{
    options.bind_address = std::string(value);
    return !value.empty();
}

bool set_certificate(ServerOptions& options, std::string_view value)
{
    options.certificate = std::string(value);
    return !value.empty();
}

bool set_key(ServerOptions& options, std::string_view value)
{
    options.key = std::string(value);
    return !value.empty();
}

bool set_max_clients(ServerOptions& options, std::string_view value)
{
    uint64_t count = 0;
    // A match takes two players, so with fewer than 2 places none could be played.
    if (!parse_number(value, 2, 100'000, count)) {
        return false;
    }
    options.max_clients = count;
    return true;
}

bool set_max_per_address(ServerOptions& options, std::string_view value)
{
    uint64_t count = 0;
    if (!parse_number(value, 1, 100'000, count)) {
        return false;
    }
    options.max_per_address = count;
    return true;
}

bool set_max_rate(ServerOptions& options, std::string_view value)
{
    return parse_number(value, 20, 1'000'000, options.max_rate);
}

bool set_least_watch_delay(ServerOptions& options, std::string_view value)
{
    return parse_number(value, 0, MAX_WATCH_DELAY_S, options.least_watch_delay_s);
}

// The flag stands alone: whatever value text comes with it is ignored.
bool set_share_port(ServerOptions& options, std::string_view)
{
    options.share_port = true;
    return true;
}

bool set_redis(ServerOptions& options, std::string_view value)
{
    options.redis = std::string(value);
    // REDIS_PORT only fills in a missing port for this check. The text is stored as typed, so a
    // later reader of options.redis has to supply the port again.
    return parse_relay_address(value, REDIS_PORT).has_value();
}

bool set_public_address(ServerOptions& options, std::string_view value)
{
    options.public_address = std::string(value);
    return parse_relay_address(value).has_value();
}

bool set_database(ServerOptions& options, std::string_view value)
{
    options.database = std::string(value);
    return !value.empty();
}

bool set_game_data(ServerOptions& options, std::string_view value)
{
    options.game_data = std::string(value);
    return !value.empty();
}

constexpr Flag<ServerOptions> FLAGS[] = {
    {"--port", "PORT", "listen on PORT (7451): UDP for the game's window, TCP for the page's WebSocket", set_port},
    {"--bind", "ADDRESS", "listen on this address of the machine only (every address unless given)", set_bind},
    {"--certificate", "FILE", "the page's WebSocket over TLS with this certificate (PEM), with --key", set_certificate},
    {"--key", "FILE", "the private key (PEM) of --certificate", set_key},
    {"--max-players", "N", "players connected at once (12000), two a match", set_max_clients},
    {"--max-per-address", "N", "players connected at once from one address (32)", set_max_per_address},
    {"--max-rate", "N", "messages a second that one player may send (120; a match sends about 40)", set_max_rate},
    {"--least-watch-delay", "SECONDS",
     "watchers follow a match at least this far behind its players (2), so that none can coach them",
     set_least_watch_delay},
    {"--redis", "HOST[:PORT]",
     "share the codes with every server of this Redis (port 6379), so that a match opened through one is joined and "
     "watched through any",
     set_redis},
    {"--public-address", "HOST:PORT",
     "with --redis: where the other servers send players to for the matches here (the --bind address and --port "
     "unless given)",
     set_public_address},
    {"--share-port", "", "let other pairfall-server processes of this user listen on the same port", set_share_port},
    {"--database", "FILE|postgresql://...",
     "rate the matches played as rated on one list kept here: an SQLite file, made if missing, or a PostgreSQL "
     "database that several servers share (no rated play unless given)",
     set_database},
    {"--game-data", "DIRECTORY", "the game's data files that rated matches are checked with (the installed ones)",
     set_game_data},
};

}  // namespace

std::span<const Flag<ServerOptions>> server_flags() { return FLAGS; }

// Returns at the first conflict, so the order of the tests decides which line is shown when
// several apply.
std::string server_options_conflict(const ServerOptions& chosen)
{
    // Unequal only when exactly one of the two is empty; both or neither pass.
    if (chosen.certificate.empty() != chosen.key.empty()) {
        return "--certificate and --key go together";
    }
    if (chosen.share_port && !chosen.certificate.empty()) {
        return "--share-port does not go with --certificate: the page's TLS is then for a proxy in front";
    }
    if (!chosen.public_address.empty() && chosen.redis.empty()) {
        return "--public-address goes with --redis";
    }
    // Tests the address as derived, not the flag alone: --bind HOST with --port 9000 is tested as
    // HOST:9000.
    if (!chosen.redis.empty() && !parse_relay_address(public_address_of(chosen))) {
        return "--redis needs --public-address HOST:PORT or --bind ADDRESS: the address the other servers send players "
               "to";
    }
    if (!chosen.game_data.empty() && chosen.database.empty()) {
        return "--game-data goes with --database";
    }
    return {};
}

std::string public_address_of(const ServerOptions& chosen)
{
    if (!chosen.public_address.empty()) {
        return chosen.public_address;
    }
    // Without a bound address there is no host to name to the other servers, so the result is
    // empty rather than a lone ":9000".
    return chosen.bind_address.empty() ? std::string() : chosen.bind_address + ":" + std::to_string(chosen.port);
}
