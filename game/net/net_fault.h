#pragma once
#include <cstdint>
#include <string_view>

#include "game/net/messages.h"

// Why a network match ended before its time. Each has one line for the screen.
enum class NetFault : uint8_t {
    NONE,
    LEFT,              // the other side closed the connection or said goodbye
    TIMED_OUT,         // the other side stopped answering
    BAD_PACKET,        // a packet that is not one of ours, or out of its place
    OTHER_VERSION,     // the other side runs a program that cannot play with this one
    STATES_DISAGREE,   // the two machines no longer play the same game
    BAD_FILE,          // the host's level or rating file did not come over whole
    HOST_BUSY,         // the host is playing a match with another player
};

std::string_view fault_text(NetFault fault);
// What a goodbye from the other side means here, and what this side says when it ends the match.
NetFault fault_of(ByeReason reason);
ByeReason bye_reason(NetFault fault);

// Thrown out of the machine's waits when a fault ends the match; the network session catches it,
// puts the machine back into its own hands and returns to the menu.
struct NetworkEnd {
    NetFault fault = NetFault::NONE;
};
