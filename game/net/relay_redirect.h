#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/net/relay_address.h"
#include "game/net/relay_messages.h"
#include "game/net/transport.h"

// Servers that share their codes answer a join or a watch of a code that another of them carries
// with MOVED and that server's address. A client follows one such answer: it connects there (by
// the same kind of link it came by, ENet for the window, a WebSocket for the page) and asks the
// same again. A second MOVED is not followed, so that two servers that disagree cannot send a
// player round in a circle.
using ConnectTo = std::function<std::unique_ptr<Transport>(const RelayAddress& to, std::string& error)>;

class RelayRedirect {
public:
    // The server to go to now, the first time; nothing with the line that says why after that.
    std::optional<RelayAddress> follow(const RelayMoved& moved, std::string& error);
    // Where the match is, once a server said so: a connection lost is made again there.
    const std::optional<RelayAddress>& moved_to() const { return moved_to_; }

private:
    std::optional<RelayAddress> moved_to_;
};

// The line for a client that cannot follow (it has no way to connect elsewhere).
std::string relay_moved_text(const RelayMoved& moved);
