#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/net/relay_redirect.h"
#include "platform/machine.h"

class ReplayPace;
class Transport;
class WatchFeed;

// A match watched through the relay server, as the command line asked for it.
struct WatchPlay {
    std::string server_name;
    uint16_t server_port = 0;
    uint64_t code = 0;
    uint16_t delay_s = 5;
    std::string record_file;   // the whole watched run is recorded there too; empty for nowhere
};

// What the watch is shown on: the window, playing the feed back at the pace given; or the headless
// machine, which runs as fast as the feed lets it. Nothing when it cannot show a watch.
using WatchMachine = std::function<std::unique_ptr<Backend>(WatchFeed& feed, ReplayPace& pace)>;

// The match of the code, from its start, on a machine of its own fed from the server: it runs to
// the present as fast as it can, then follows the players the delay behind, in the host's files
// and this machine's pictures, with the options of a network match. The window's keys are the
// replay's (Space, Right, Up, Down, Esc), within the delay. The recording is kept as
// watched-match.pfr in the play directory. When the watch cannot begin, one line says why and the
// status is 1; when it ends, one line says how.
int watch_network_game(const WatchPlay& play, const WatchMachine& machine_for);

// The same over the connections that connect makes, in place of ENet's to the play's server, and
// those that connect_to makes to the server a watch is sent on to.
using WatchConnect = std::function<std::unique_ptr<Transport>(std::string& error)>;
int watch_network_game(const WatchPlay& play, const WatchMachine& machine_for, const WatchConnect& connect,
                       const ConnectTo& connect_to = {});

inline constexpr const char* WATCHED_MATCH_FILE = "watched-match.pfr";
