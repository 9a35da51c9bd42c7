/*
 * Turns each relay message into one packet and back, and does the same for the two messages of a
 * rated match. encode_relay writes the type byte that belongs to the variant's alternative, then
 * std::visit picks the write_body for its fields. decode_relay sorts by that byte: WATCHED, DATA
 * and MOVED are checked by size at once, the others go through a ByteReader whose faults are
 * looked at together at the end. A new message needs an alternative, an entry in type_of, a
 * write_body and its decoding.
 */
#include "game/net/relay_messages.h"

#include <algorithm>

#include "game/options/invite_code.h"
#include "common/byte_fields.h"

namespace {

// Magic and version come first, where read_greeting expects them, so that another version can be
// told before the rest is read.
void write_body(ByteWriter& out, const RelayOpen& open)
{
    out.u32(RELAY_MAGIC);
    out.u16(open.protocol);
    out.u8(open.rated ? 1 : 0);
}
void write_body(ByteWriter& out, const RelayJoin& join)
{
    out.u32(RELAY_MAGIC);
    out.u16(join.protocol);
    out.u64(join.code);
    out.u8(join.rated ? 1 : 0);
}
// The packet goes out without a length of its own: it runs to the end of the message.
void write_body(ByteWriter& out, const RelayData& data) { out.bytes(data.packet); }
void write_body(ByteWriter& out, const RelayPing& ping) { out.u32(ping.stamp); }
void write_body(ByteWriter& out, const RelayPong& pong) { out.u32(pong.stamp); }
void write_body(ByteWriter& out, const RelayOpened& opened) { out.u64(opened.code); }
void write_body(ByteWriter&, const RelayPaired&) {}
void write_body(ByteWriter& out, const RelayRefused& refused) { out.u8(static_cast<uint8_t>(refused.reason)); }
void write_body(ByteWriter& out, const RelayPeerGone& gone) { out.u8(static_cast<uint8_t>(gone.how)); }
void write_body(ByteWriter& out, const RelayPeerLink& link)
{
    out.u32(link.round_trip_ms);
    out.u32(link.spread_ms);
}

void write_body(ByteWriter& out, const RelayWatch& watch)
{
    out.u32(RELAY_MAGIC);
    out.u16(watch.protocol);
    out.u64(watch.code);
    out.u16(watch.delay_s);
}
void write_body(ByteWriter& out, const RelayWatching& watching) { out.u32(watching.delay_ms); }
void write_body(ByteWriter& out, const RelayWatched& watched)
{
    out.u8(watched.side);
    out.bytes(watched.packet);
}
void write_body(ByteWriter& out, const RelayWatchers& watchers) { out.u32(watchers.count); }
void write_body(ByteWriter& out, const RelayWatchEnd& end) { out.u8(static_cast<uint8_t>(end.why)); }
void write_body(ByteWriter& out, const RelayMoved& moved)
{
    const std::string text = relay_address_text(moved.to);
    // One byte holds a size up to 255, but the reader takes at most MAX_RELAY_ADDRESS characters.
    out.u8(static_cast<uint8_t>(text.size()));
    out.bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// The variant's index picks the type, so TYPES must keep the order of RelayMessage's alternatives.
// The assert below catches a missing entry, not two that are swapped.
constexpr RelayType type_of(const RelayMessage& message)
{
    constexpr RelayType TYPES[] = {RelayType::OPEN,   RelayType::JOIN,   RelayType::DATA,    RelayType::PING,
                                   RelayType::PONG,   RelayType::OPENED, RelayType::PAIRED,  RelayType::REFUSED,
                                   RelayType::PEER_GONE, RelayType::PEER_LINK, RelayType::WATCH,
                                   RelayType::WATCHING, RelayType::WATCHED, RelayType::WATCHERS,
                                   RelayType::WATCH_END, RelayType::MOVED};
    static_assert(std::size(TYPES) == std::variant_size_v<RelayMessage>);
    return TYPES[message.index()];
}

uint64_t read_code(ByteReader& in)
{
    const uint64_t code = in.u64();
    // A code out of range only marks the reader; the value is still returned, and decode_relay
    // drops the message at its last check.
    if (code >= INVITE_CODE_LIMIT) {
        in.fail();
    }
    return code;
}

// True when magic and version were read, whatever the version is; the caller compares it. After a
// wrong magic it is false, and the caller reads on until ok() stops the message.
bool read_greeting(ByteReader& in, uint16_t& protocol)
{
    if (in.u32() != RELAY_MAGIC) {
        in.fail();
    }
    protocol = in.u16();
    return !in.failed();
}

}  // namespace

std::vector<uint8_t> encode_relay(const RelayMessage& message)
{
    ByteWriter out;
    out.u8(static_cast<uint8_t>(type_of(message)));
    std::visit([&out](const auto& body) { write_body(out, body); }, message);
    return out.take();
}

std::vector<uint8_t> encode_relay_data(std::span<const uint8_t> packet) { return encode_relay(RelayData{packet}); }

std::vector<uint8_t> encode_relay_watched(uint8_t side, std::span<const uint8_t> packet)
{
    return encode_relay(RelayWatched{side, packet});
}

std::optional<RelayMessage> decode_relay(std::span<const uint8_t> packet)
{
    if (packet.empty()) {
        return std::nullopt;
    }
    const auto type = static_cast<RelayType>(packet[0]);
    // Type and side take 2 bytes, so 3 is the least with a packet inside. The result is a view:
    // the caller's bytes must outlive it.
    if (type == RelayType::WATCHED) {
        if (packet.size() < 3 || packet.size() > 2 + MAX_RELAYED_BYTES || packet[1] > 1) {
            return std::nullopt;
        }
        return RelayWatched{packet[1], packet.subspan(2)};
    }
    if (type == RelayType::DATA) {
        if (packet.size() < 2 || packet.size() > 1 + MAX_RELAYED_BYTES) {
            return std::nullopt;
        }
        return RelayData{packet.subspan(1)};
    }
    // The size byte must match what follows exactly: a text of 9 characters makes a packet of 11
    // bytes. No default port is given, so a host alone is refused.
    if (type == RelayType::MOVED) {
        if (packet.size() < 2 || packet.size() != 2 + size_t{packet[1]}) {
            return std::nullopt;
        }
        const std::string_view text(reinterpret_cast<const char*>(packet.data() + 2), packet[1]);
        if (const std::optional<RelayAddress> to = parse_relay_address(text)) {
            return RelayMoved{*to};
        }
        return std::nullopt;
    }
    // The messages that may be longer have returned by now. The longest left, WATCH, takes 1 + 4 +
    // 2 + 8 + 2 = 17 bytes.
    if (packet.size() > MAX_CONTROL_BYTES) {
        return std::nullopt;
    }
    ByteReader in(packet.subspan(1));
    RelayMessage message;
    switch (type) {
    // Another version of the protocol may say more after its version; it is answered as such.
    case RelayType::OPEN: {
        RelayOpen open;
        // Returned without the ok() check, so further bytes do not turn it into nothing; the
        // packet still has to fit MAX_CONTROL_BYTES.
        if (read_greeting(in, open.protocol) && open.protocol != RELAY_PROTOCOL_VERSION) {
            return open;
        }
        open.rated = in.u8_in(0, 1) == 1;
        message = open;
        break;
    }
    case RelayType::JOIN: {
        RelayJoin join;
        if (read_greeting(in, join.protocol) && join.protocol != RELAY_PROTOCOL_VERSION) {
            return join;
        }
        join.code = read_code(in);
        join.rated = in.u8_in(0, 1) == 1;
        message = join;
        break;
    }
    case RelayType::WATCH: {
        RelayWatch watch;
        if (read_greeting(in, watch.protocol) && watch.protocol != RELAY_PROTOCOL_VERSION) {
            return watch;
        }
        watch.code = read_code(in);
        watch.delay_s = static_cast<uint16_t>(in.count16(MAX_WATCH_DELAY_S));
        message = watch;
        break;
    }
    case RelayType::WATCHING:
        message = RelayWatching{in.count32(uint32_t{MAX_WATCH_DELAY_S} * 1000)};
        break;
    case RelayType::WATCHERS:
        message = RelayWatchers{in.u32()};
        break;
    case RelayType::WATCH_END:
        message = RelayWatchEnd{static_cast<WatchEnd>(in.u8_in(0, LAST_WATCH_END))};
        break;
    case RelayType::PING:
        message = RelayPing{in.u32()};
        break;
    case RelayType::PONG:
        message = RelayPong{in.u32()};
        break;
    case RelayType::OPENED:
        message = RelayOpened{read_code(in)};
        break;
    case RelayType::PAIRED:
        message = RelayPaired{};
        break;
    case RelayType::REFUSED:
        // The upper bound keeps the cast within the named reasons; a new reason needs
        // LAST_RELAY_REFUSAL raised with it, or it reads as no message.
        message = RelayRefused{static_cast<RelayRefusal>(in.u8_in(0, LAST_RELAY_REFUSAL))};
        break;
    case RelayType::PEER_GONE:
        message = RelayPeerGone{static_cast<PeerGone>(in.u8_in(0, 1))};
        break;
    case RelayType::PEER_LINK: {
        RelayPeerLink link;
        link.round_trip_ms = in.u32();
        link.spread_ms = in.u32();
        message = link;
        break;
    }
    // Types 0 and 17 end here; a rated answer has its own decoder.
    default:
        return std::nullopt;
    }
    // The one check for a short message, a value out of range, a wrong magic and bytes left over.
    if (!in.ok()) {
        return std::nullopt;
    }
    return message;
}

std::vector<uint8_t> encode_rated_end(const RatedEnd& end)
{
    ByteWriter out;
    out.u8(RATED_END_TYPE);
    out.u16(end.levels);
    out.u64(end.state_hash);
    out.u32(static_cast<uint32_t>(end.score[0]));
    out.u32(static_cast<uint32_t>(end.score[1]));
    // What comes before the secret takes 1 + 2 + 8 + 8 + 1 = 20 bytes, so a secret of 64 makes the
    // largest report, 84 bytes.
    out.u8(static_cast<uint8_t>(end.secret.size()));
    out.bytes(end.secret);
    return out.take();
}

std::optional<RatedEnd> decode_rated_end(std::span<const uint8_t> packet)
{
    ByteReader in(packet);
    if (in.u8() != RATED_END_TYPE) {
        return std::nullopt;
    }
    RatedEnd end;
    end.levels = in.u16();
    end.state_hash = in.u64();
    // The scores travel as unsigned 32 bit values and are cast back, so a negative one survives:
    // -1 goes out as 0xFFFFFFFF.
    end.score[0] = static_cast<int32_t>(in.u32());
    end.score[1] = static_cast<int32_t>(in.u32());
    const uint8_t size = in.u8_in(RATED_SECRET_MIN, RATED_SECRET_MAX);
    const std::span<const uint8_t> secret = in.bytes(size);
    if (!in.ok()) {
        return std::nullopt;
    }
    end.secret.assign(secret.begin(), secret.end());
    return end;
}

std::vector<uint8_t> encode_rated_answer(const RatedAnswer& answer)
{
    ByteWriter out;
    out.u8(RATED_ANSWER_TYPE);
    out.u8(answer.rated ? 1 : 0);
    // Only the field the flag names is sent; whatever the other holds stays behind.
    const std::span<const uint8_t> body =
        answer.rated ? std::span<const uint8_t>(answer.list)
                     : std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(answer.reason.data()), answer.reason.size());
    out.u32(static_cast<uint32_t>(body.size()));
    out.bytes(body);
    return out.take();
}

std::optional<RatedAnswer> decode_rated_answer(std::span<const uint8_t> packet)
{
    ByteReader in(packet);
    if (in.u8() != RATED_ANSWER_TYPE) {
        return std::nullopt;
    }
    RatedAnswer answer;
    answer.rated = in.u8_in(0, 1) == 1;
    const uint32_t size =
        in.count32(answer.rated ? RATED_LIST_ENTRY_BYTES * RATED_LIST_MOST_ENTRIES : RATED_REASON_MAX);
    const std::span<const uint8_t> body = in.bytes(size);
    if (!in.ok()) {
        return std::nullopt;
    }
    if (answer.rated) {
        // A list of 0 bytes passes, since 0 % 21 is 0; an empty reason below does not.
        if (size % RATED_LIST_ENTRY_BYTES != 0) {
            return std::nullopt;
        }
        answer.list.assign(body.begin(), body.end());
    } else {
        // Bytes from 0x80 up pass, so the text need not be ASCII; a line break or a tab does not.
        if (body.empty() || std::any_of(body.begin(), body.end(), [](uint8_t c) { return c < 0x20 || c == 0x7F; })) {
            return std::nullopt;
        }
        answer.reason.assign(body.begin(), body.end());
    }
    return answer;
}
