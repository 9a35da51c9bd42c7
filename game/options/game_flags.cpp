#include "game/options/net_address.h"
#include "game/options/options.h"

namespace {

bool set_host(Options& options, std::string_view value)
{
    options.net_role = NetRole::HOST;
    options.net_port = DEFAULT_PORT;
    return value.empty() || parse_port(value, options.net_port);
}

bool set_join(Options& options, std::string_view value)
{
    options.net_role = NetRole::JOIN;
    return parse_host_and_port(value, options.net_host, options.net_port);
}

// Written out with its number: --help shows the rows as they are.
static_assert(DEFAULT_PORT == 7450);
constexpr Flag<Options> GAME_FLAGS[] = {
    {"--host", "PORT", "wait for a player from another machine on UDP port PORT (7450), and play the left well",
     set_host, true},
    {"--join", "HOST[:PORT]", "play the right well against the player who hosts on HOST (port 7450)", set_join},
};

Options options_in_force;

}  // namespace

std::span<const Flag<Options>> game_flags() { return GAME_FLAGS; }

const Options& options() { return options_in_force; }
void set_options(const Options& chosen) { options_in_force = chosen; }
