#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

// The messages between a player and a relay server, which pairs two players by an invite code and
// then carries the match's own packets between them without reading them. Every packet is one
// message: a type byte, then fixed-width little-endian fields. The first message of a player
// opens with a magic number and the relay protocol's version, so that a stray caller is told from
// a player and two programs that cannot talk say so.
inline constexpr uint32_t RELAY_MAGIC = 0x4C524650;   // "PFRL" in the order it is sent
inline constexpr uint16_t RELAY_PROTOCOL_VERSION = 1;
// The relay's port unless the user names another: UDP for the window, TCP for the page.
inline constexpr uint16_t RELAY_PORT = 7451;
// The largest packet of the match a relay carries: the match's largest message (a level file of
// 1,000,000 bytes with its header) and some room.
inline constexpr size_t MAX_RELAYED_BYTES = 1'000'100;
// Every message of the relay's own is far smaller; a longer one is no message.
inline constexpr size_t MAX_CONTROL_BYTES = 16;

enum class RelayType : uint8_t {
    OPEN = 1,       // player -> server: a new match, please
    JOIN = 2,       // player -> server: the match of this code
    DATA = 3,       // both ways: one packet of the match, carried as it is
    PING = 4,       // server -> player: say something
    PONG = 5,       // player -> server: the answer
    OPENED = 6,     // server -> the opener: its code
    PAIRED = 7,     // server -> both: the other player is there; from now on DATA
    REFUSED = 8,    // server -> player: no match, and why; the server then closes
    PEER_GONE = 9,  // server -> player: the other player is gone, and how
    PEER_LINK = 10, // server -> player: the other player's round trip to the server
};

struct RelayOpen {
    uint16_t protocol = RELAY_PROTOCOL_VERSION;
};
struct RelayJoin {
    uint16_t protocol = RELAY_PROTOCOL_VERSION;
    uint64_t code = 0;   // below INVITE_CODE_LIMIT
};
// A view into the packet it was read from.
struct RelayData {
    std::span<const uint8_t> packet;
};
struct RelayPing {
    uint32_t stamp = 0;
};
struct RelayPong {
    uint32_t stamp = 0;
};
struct RelayOpened {
    uint64_t code = 0;
};
struct RelayPaired {};

enum class RelayRefusal : uint8_t {
    NO_SUCH_CODE = 0,     // never given, already used, or expired
    TOO_MANY_TRIES = 1,   // too many wrong codes from this address: wait a while
    OTHER_VERSION = 2,
    FULL = 3,             // the server has no room for another player
    BAD_MESSAGE = 4,
    EXPIRED = 5,          // the opener waited too long for the other player
};
inline constexpr uint8_t LAST_RELAY_REFUSAL = 5;
struct RelayRefused {
    RelayRefusal reason = RelayRefusal::NO_SUCH_CODE;
};

enum class PeerGone : uint8_t { LEFT = 0, TIMED_OUT = 1 };
struct RelayPeerGone {
    PeerGone how = PeerGone::LEFT;
};
struct RelayPeerLink {
    uint32_t round_trip_ms = 0;
    uint32_t spread_ms = 0;
};

using RelayMessage = std::variant<RelayOpen, RelayJoin, RelayData, RelayPing, RelayPong, RelayOpened, RelayPaired,
                                  RelayRefused, RelayPeerGone, RelayPeerLink>;

std::vector<uint8_t> encode_relay(const RelayMessage& message);
// The DATA message around a packet of the match.
std::vector<uint8_t> encode_relay_data(std::span<const uint8_t> packet);
// The message, or nothing for a packet that is not one: unknown type, a field short or out of
// range, a wrong magic, bytes left over, an empty or oversized DATA.
std::optional<RelayMessage> decode_relay(std::span<const uint8_t> packet);
