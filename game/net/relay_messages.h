#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "game/net/relay_address.h"

// The messages between a player and a relay server, which pairs two players by an invite code and
// then carries the match's own packets between them without reading them. Every packet is one
// message: a type byte, then fixed-width little-endian fields. The first message of a player
// opens with a magic number and the relay protocol's version, so that a stray caller is told from
// a player and two programs that cannot talk say so.
inline constexpr uint32_t RELAY_MAGIC = 0x4C524650;   // "PFRL" in the order it is sent
// Version 2: the open and the join say whether the player asked for a rated match.
inline constexpr uint16_t RELAY_PROTOCOL_VERSION = 2;
// The relay's port unless the user names another: UDP for the window, TCP for the page.
inline constexpr uint16_t RELAY_PORT = 7451;
// The largest packet of the match a relay carries: the match's largest message (a level file of
// 1,000,000 bytes with its header) and some room.
inline constexpr size_t MAX_RELAYED_BYTES = 1'000'100;
// Every message of the relay's own is far smaller; a longer one is no message.
inline constexpr size_t MAX_CONTROL_BYTES = 24;
// The delay behind the players at which a watcher follows a match: what it asks for, and the
// longest the server grants.
inline constexpr uint16_t DEFAULT_WATCH_DELAY_S = 5;
inline constexpr uint16_t MAX_WATCH_DELAY_S = 600;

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
    WATCH = 11,     // watcher -> server: the match of this code, to watch this far behind
    WATCHING = 12,  // server -> watcher: the match is there, followed this far behind
    WATCHED = 13,   // server -> watcher: one packet of the match, and which side sent it
    WATCHERS = 14,  // server -> player: how many watch the match now
    WATCH_END = 15, // server -> watcher: nothing more of the match comes, and why; the server closes
    MOVED = 16,     // server -> player or watcher: the match of that code is on another server, here
};

// Each player says whether he asked for a rated match (--rated); the server pairs only two who
// asked alike, and refuses both otherwise, before anything of the match is played.
struct RelayOpen {
    uint16_t protocol = RELAY_PROTOCOL_VERSION;
    bool rated = false;
};
struct RelayJoin {
    uint16_t protocol = RELAY_PROTOCOL_VERSION;
    uint64_t code = 0;   // below INVITE_CODE_LIMIT
    bool rated = false;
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
    WATCHER_SENT = 6,     // a watcher sends nothing into the match
    // The two players did not ask alike for a rated match: each is told what the other asked.
    MATCH_RATED = 7,      // to a joiner without --rated of a rated match
    MATCH_UNRATED = 8,    // to a joiner with --rated of a match that is not
    JOINED_UNRATED = 9,   // to the rated match's opener, whose joiner came without --rated
    JOINED_RATED = 10,    // to the opener of a match that is not rated, whose joiner came with --rated
    NO_RATING_LIST = 11,  // to a player with --rated of a server that rates nothing
};
inline constexpr uint8_t LAST_RELAY_REFUSAL = 11;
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

// A watcher joins a match at any moment and is sent all of it from its start: what passed more
// than the delay ago at once, the rest as it gets that old. The server holds the delay, so that no
// watcher is ever nearer the players than that, whatever his program does.
struct RelayWatch {
    uint16_t protocol = RELAY_PROTOCOL_VERSION;
    uint64_t code = 0;   // below INVITE_CODE_LIMIT
    uint16_t delay_s = DEFAULT_WATCH_DELAY_S;   // at most MAX_WATCH_DELAY_S
};
struct RelayWatching {
    uint32_t delay_ms = 0;   // the delay in force: the one asked for, or the server's least
};
// A view into the packet it was read from.
struct RelayWatched {
    uint8_t side = 0;   // 0 the player who opened the match, 1 the one who joined it
    std::span<const uint8_t> packet;
};
struct RelayWatchers {
    uint32_t count = 0;
};
enum class WatchEnd : uint8_t {
    OVER = 0,        // the match ended, and the watcher has all of it
    TOO_LONG = 1,    // the server keeps no more of so long a match
    BEHIND = 2,      // the watcher fell too far behind what the server sends
};
inline constexpr uint8_t LAST_WATCH_END = 2;
struct RelayWatchEnd {
    WatchEnd why = WatchEnd::OVER;
};

// Servers that share one space of codes send a join or a watch of a code carried by another server
// on to it: the client connects there and asks again, once. The server closes after it.
struct RelayMoved {
    RelayAddress to;
};

using RelayMessage = std::variant<RelayOpen, RelayJoin, RelayData, RelayPing, RelayPong, RelayOpened, RelayPaired,
                                  RelayRefused, RelayPeerGone, RelayPeerLink, RelayWatch, RelayWatching, RelayWatched,
                                  RelayWatchers, RelayWatchEnd, RelayMoved>;

std::vector<uint8_t> encode_relay(const RelayMessage& message);
// The DATA message around a packet of the match.
std::vector<uint8_t> encode_relay_data(std::span<const uint8_t> packet);
// The WATCHED message around a packet of the match.
std::vector<uint8_t> encode_relay_watched(uint8_t side, std::span<const uint8_t> packet);
// The message, or nothing for a packet that is not one: unknown type, a field short or out of
// range, a wrong magic, bytes left over, an empty or oversized DATA or WATCHED, a MOVED whose
// address does not read as one.
std::optional<RelayMessage> decode_relay(std::span<const uint8_t> packet);

// The messages of a rated match between a player and the relay server, beside the relay's own
// above and in type numbers of their own: each side's report of the end its match came to,
// with the secret that binds its player's name, and the server's answer to both, the list after
// the match or why it rated nothing. Fixed-width little-endian fields, every size bounded:
//
//   RATED_END     u8 type, u16 level ends, u64 game state hash at the last, two i32 scores,
//                 u8 secret size (16 to 64), the secret
//   RATED_ANSWER  u8 type, u8 rated (1) or not (0), u32 size, then the list as the bytes of a
//                 rating file (whole entries of 21 bytes, at most 999) or the reason (1 to 200
//                 bytes of text)
inline constexpr uint8_t RATED_END_TYPE = 16;
inline constexpr uint8_t RATED_ANSWER_TYPE = 17;
inline constexpr size_t RATED_SECRET_MIN = 16;
inline constexpr size_t RATED_SECRET_MAX = 64;
inline constexpr size_t RATED_LIST_ENTRY_BYTES = 21;
inline constexpr size_t RATED_LIST_MOST_ENTRIES = 999;
inline constexpr size_t RATED_REASON_MAX = 200;
inline constexpr size_t MAX_RATED_END_BYTES = 1 + 2 + 8 + 8 + 1 + RATED_SECRET_MAX;

struct RatedEnd {
    uint16_t levels = 0;
    uint64_t state_hash = 0;
    std::array<int32_t, 2> score{};
    std::vector<uint8_t> secret;
    friend bool operator==(const RatedEnd&, const RatedEnd&) = default;
};

struct RatedAnswer {
    bool rated = false;
    std::vector<uint8_t> list;   // when rated
    std::string reason;          // when not
    friend bool operator==(const RatedAnswer&, const RatedAnswer&) = default;
};

std::vector<uint8_t> encode_rated_end(const RatedEnd& end);
std::optional<RatedEnd> decode_rated_end(std::span<const uint8_t> packet);
std::vector<uint8_t> encode_rated_answer(const RatedAnswer& answer);
// Nothing for a packet that is none: another type, a size out of bounds, a list of part entries,
// a reason that is empty or holds a control character, bytes left over.
std::optional<RatedAnswer> decode_rated_answer(std::span<const uint8_t> packet);
