/*
 * Remembers the first address a server sends the client to; once it is set, follow refuses each
 * further one, even the same address, and error names both servers.
 */
#include "game/net/relay_redirect.h"

std::optional<RelayAddress> RelayRedirect::follow(const RelayMoved& moved, std::string& error)
{
    if (moved_to_) {
        error = "the server " + relay_address_text(*moved_to_) + " sent us on again, to " + relay_address_text(moved.to) +
                " (the servers disagree where the match is)";
        return std::nullopt;
    }
    moved_to_ = moved.to;
    return moved_to_;
}

std::string relay_moved_text(const RelayMoved& moved)
{
    return "the match is on the server " + relay_address_text(moved.to);
}
