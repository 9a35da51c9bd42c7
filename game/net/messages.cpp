/*
 * Turns the messages of a match into packets and back. encode() writes a type byte and lets the
 * variant pick the write_body() for the rest; decode() uses that byte to pick the matching reader.
 * Each reader must take its fields in the order and widths its writer used. Readers mark bad
 * values on the ByteReader and may still return a half-sensible message, which decode() then
 * discards.
 */
#include "game/net/messages.h"

#include <algorithm>

#include "common/byte_fields.h"

namespace {

void write_body(ByteWriter& out, const Hello& hello)
{
    out.u32(NET_MAGIC);
    out.u16(hello.protocol);
    // Cut to the limit here because read_hello() rejects a longer text, and with it the whole
    // greeting.
    const size_t length = std::min(hello.program_version.size(), MAX_VERSION_TEXT);
    out.u8(static_cast<uint8_t>(length));
    out.bytes({reinterpret_cast<const uint8_t*>(hello.program_version.data()), length});
}

void write_body(ByteWriter& out, const Settings& settings)
{
    out.u32(settings.first_tick);
    out.u16(settings.year);
    out.u8(settings.month);
    out.u8(settings.day);
}

void write_body(ByteWriter& out, const FileMessage& file)
{
    out.u8(static_cast<uint8_t>(file.kind));
    out.u64(file.hash);
    out.u32(static_cast<uint32_t>(file.bytes.size()));
    out.bytes(file.bytes);
}

void write_body(ByteWriter& out, const Inputs& inputs)
{
    out.u32(inputs.first_tick);
    // Ticks travel as a count and events as offsets from first_tick: ticks 100 to 103 give a count
    // of 4, and an event at 102 gives offset 2. An event before first_tick would wrap to a large
    // offset, so the bundle must cover its events.
    out.u16(static_cast<uint16_t>(inputs.last_tick - inputs.first_tick + 1));
    out.u32(inputs.acknowledged);
    out.u16(static_cast<uint16_t>(inputs.events.size()));
    for (const StampedInput& event : inputs.events) {
        out.u16(static_cast<uint16_t>(event.tick - inputs.first_tick));
        out.u16(event.within_us);
        out.u8(static_cast<uint8_t>(event.kind));
        out.u16(event.a);
        out.u32(event.b);
    }
}

void write_body(ByteWriter& out, const StateHash& state)
{
    out.u32(state.tick);
    out.u64(state.hash);
}

void write_body(ByteWriter& out, const Bye& bye) { out.u8(static_cast<uint8_t>(bye.reason)); }

std::optional<Message> read_hello(ByteReader& in)
{
    Hello hello;
    if (in.u32() != NET_MAGIC) {
        return std::nullopt;
    }
    hello.protocol = in.u16();
    const auto text = in.bytes(in.u8());
    if (text.size() > MAX_VERSION_TEXT) {
        in.fail();
    }
    hello.program_version.assign(text.begin(), text.end());
    return hello;
}

std::optional<Message> read_settings(ByteReader& in)
{
    Settings settings;
    settings.first_tick = in.u32();
    settings.year = in.u16();
    settings.month = in.u8_in(1, 12);
    settings.day = in.u8_in(1, 31);
    return settings;
}

std::optional<Message> read_file(ByteReader& in)
{
    FileMessage file;
    file.kind = static_cast<FileKind>(in.u8_in(0, 1));
    file.hash = in.u64();
    const auto bytes = in.bytes(in.count32(MAX_FILE_BYTES));
    file.bytes.assign(bytes.begin(), bytes.end());
    return file;
}

std::optional<Message> read_inputs(ByteReader& in)
{
    Inputs inputs;
    inputs.first_tick = in.u32();
    const uint32_t ticks = in.count16(MAX_BUNDLE_TICKS);
    inputs.acknowledged = in.u32();
    const uint32_t count = in.count16(MAX_BUNDLE_EVENTS);
    // Summed in 64 bits so that last_tick cannot wrap: first_tick 4294967295 with one tick passes,
    // with two it is refused. A bundle without events is fine, one without ticks is not.
    if (ticks == 0 || uint64_t(inputs.first_tick) + ticks - 1 > UINT32_MAX) {
        in.fail();
        return std::nullopt;
    }
    inputs.last_tick = inputs.first_tick + ticks - 1;
    uint64_t previous = 0;
    for (uint32_t i = 0; i < count && !in.failed(); ++i) {
        const uint32_t offset = in.u16();
        const uint16_t within_us = in.u16();
        const auto kind = static_cast<InputKind>(in.u8_in(1, INPUT_KIND_LAST));
        const uint16_t a = in.u16();
        const uint32_t b = in.u32();
        // Offset and microseconds become one number, so that order is checked across tick borders
        // too. Equal moments pass; only a step backwards fails.
        const uint64_t moment = uint64_t{offset} * TICK_US + within_us;
        // The same checks as a recording's events: what arrives here is recorded on this machine.
        if (offset >= ticks || within_us >= TICK_US || moment < previous || !input_event_valid(kind, a, b)) {
            in.fail();
        }
        previous = moment;
        inputs.events.push_back({inputs.first_tick + offset, within_us, kind, a, b});
    }
    return inputs;
}

std::optional<Message> read_state_hash(ByteReader& in)
{
    StateHash state;
    state.tick = in.u32();
    state.hash = in.u64();
    return state;
}

std::optional<Message> read_bye(ByteReader& in) { return Bye{static_cast<ByeReason>(in.u8_in(0, LAST_BYE_REASON))}; }

}  // namespace

std::vector<uint8_t> encode(const Message& message)
{
    ByteWriter out;
    // The variant's index counts from 0 and the type byte from 1, so Inputs, at index 3, is sent
    // as 4. Reordering the variant would change the packets.
    out.u8(static_cast<uint8_t>(message.index() + 1));
    std::visit([&out](const auto& body) { write_body(out, body); }, message);
    return out.take();
}

std::optional<Message> decode(std::span<const uint8_t> packet)
{
    using Reader = std::optional<Message> (*)(ByteReader&);
    // In the order of MessageType, which is the order of the variant.
    constexpr Reader READERS[] = {read_hello, read_settings, read_file, read_inputs, read_state_hash, read_bye};
    ByteReader in(packet);
    const uint8_t type = in.u8();
    if (type < 1 || type > std::size(READERS)) {
        return std::nullopt;
    }
    std::optional<Message> message = READERS[type - 1](in);
    // A reader can return a message although a field failed, so both its result and the
    // ByteReader's state must be good.
    if (!message || !in.ok()) {
        return std::nullopt;
    }
    return message;
}

uint64_t file_hash(std::span<const uint8_t> bytes) { return file_hash_continue(0xCBF29CE484222325u, bytes); }

// Carries on from an earlier result, so a file can be hashed in pieces: the hash of the first
// piece, continued over the second, equals file_hash() of both joined. An empty piece leaves the
// hash unchanged. The product wraps at 64 bits by design of unsigned arithmetic.
uint64_t file_hash_continue(uint64_t hash, std::span<const uint8_t> bytes)
{
    for (const uint8_t byte : bytes) {
        hash = (hash ^ byte) * 0x100000001B3u;
    }
    return hash;
}
