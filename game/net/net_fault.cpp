#include "game/net/net_fault.h"

#include <array>

namespace {

// At most 80 characters: one line of the text screen. Indexed by NetFault.
constexpr std::array<std::string_view, 8> FAULT_TEXTS = {
    "",
    "The other player has left the match.",
    "The other player stopped answering.",
    "The other side sent something that is not a pairfall match.",
    "The other player runs another version of pairfall.",
    "The two machines no longer play the same game; the match is stopped.",
    "The host's level file did not come over whole.",
    "The host is playing a match with another player; try again later.",
};

}  // namespace

std::string_view fault_text(NetFault fault) { return FAULT_TEXTS[static_cast<size_t>(fault)]; }

NetFault fault_of(ByeReason reason)
{
    // Indexed by ByeReason.
    constexpr std::array<NetFault, LAST_BYE_REASON + 1> FAULTS = {
        NetFault::LEFT, NetFault::OTHER_VERSION, NetFault::BAD_PACKET, NetFault::STATES_DISAGREE, NetFault::BAD_FILE};
    return FAULTS[static_cast<size_t>(reason)];
}

ByeReason bye_reason(NetFault fault)
{
    // Indexed by NetFault: a side that stopped answering hears nothing more, and one that
    // leaves just says goodbye.
    constexpr std::array<ByeReason, 8> REASONS = {ByeReason::LEFT,          ByeReason::LEFT,
                                                  ByeReason::LEFT,          ByeReason::BAD_PACKET,
                                                  ByeReason::OTHER_VERSION, ByeReason::STATES_DISAGREE,
                                                  ByeReason::BAD_FILE,      ByeReason::LEFT};
    return REASONS[static_cast<size_t>(fault)];
}
