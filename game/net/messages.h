#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "game/net/message_type.h"
#include "platform/input/clock.h"
#include "platform/input/input_stream.h"

// The messages of a network match. Every packet is one message: a type byte, then its fields.
// The hello opens with a magic number, so that a stray datagram stream is told from a player, and
// the protocol version, so that two programs that cannot play together say so.
inline constexpr uint32_t NET_MAGIC = 0x4E464150;   // "PAFN" in the order it is sent
inline constexpr uint16_t PROTOCOL_VERSION = 2;

inline constexpr size_t MAX_VERSION_TEXT = 32;
inline constexpr uint32_t MAX_FILE_BYTES = 1'000'000;
inline constexpr uint32_t MAX_BUNDLE_TICKS = 16;
inline constexpr uint32_t MAX_BUNDLE_EVENTS = 1024;


struct Hello {
    uint16_t protocol = PROTOCOL_VERSION;
    std::string program_version;   // at most MAX_VERSION_TEXT characters
};

// What the two machines must agree on before the first tick: the host's clock at its start, which
// seeds the pieces, and its date. Everything after comes as input.
struct Settings {
    uint32_t first_tick = 0;
    uint16_t year = 0;
    uint8_t month = 1;
    uint8_t day = 1;
};

enum class FileKind : uint8_t { LEVELS = 0, RATINGS = 1 };
struct FileMessage {
    FileKind kind = FileKind::LEVELS;
    uint64_t hash = 0;   // file_hash of the bytes, checked on arrival
    std::vector<uint8_t> bytes;
};

// One event of the input stream, stamped with the moment it reaches both machines: a tick, and the
// microseconds into it (as far into the tick as it came on its own machine, so that keys typed
// quickly one after another stay apart).
inline constexpr uint16_t TICK_US = TICK_NS / 1000;   // the microseconds of a tick, rounded down
struct StampedInput {
    uint32_t tick;
    uint16_t within_us;   // less than TICK_US
    InputKind kind;
    uint16_t a;
    uint32_t b;
    bool operator==(const StampedInput&) const = default;
};

// One side's inputs for the ticks first_tick to last_tick, in the order they happen; after it
// that side sends nothing more for these ticks. The same ticks may come again (a repeat sent
// beside the reliable channel, so that one lost packet costs no resend): what has come is kept.
// acknowledged is the first of the other side's ticks the sender has not received yet.
struct Inputs {
    uint32_t first_tick = 0;
    uint32_t last_tick = 0;
    std::vector<StampedInput> events;
    uint32_t acknowledged = 0;
};

struct StateHash {
    uint32_t tick = 0;
    uint64_t hash = 0;
};

enum class ByeReason : uint8_t { LEFT = 0, OTHER_VERSION = 1, BAD_PACKET = 2, STATES_DISAGREE = 3, BAD_FILE = 4 };
inline constexpr uint8_t LAST_BYE_REASON = 4;
struct Bye {
    ByeReason reason = ByeReason::LEFT;
};

using Message = std::variant<Hello, Settings, FileMessage, Inputs, StateHash, Bye>;

std::vector<uint8_t> encode(const Message& message);
// The message, or nothing for a packet that is not one: unknown type, a field short or out of
// range, a count past its bound, events out of order or outside their ticks, bytes left over.
std::optional<Message> decode(std::span<const uint8_t> packet);

// 64-bit FNV-1a: a check that a file came over whole, not a seal against forgery.
uint64_t file_hash(std::span<const uint8_t> bytes);
// The same hash carried on over more bytes.
uint64_t file_hash_continue(uint64_t hash, std::span<const uint8_t> bytes);
