/*
 * Turns a player's report of a rated match and the server's answer into packets and back. Each
 * encoder writes its fields in the order its decoder reads them, so the two must change together.
 * The encoders check no bounds; the decoders refuse what is out of range and copy what they keep
 * out of the packet.
 */
#include "game/net/rated_messages.h"

#include <algorithm>

#include "common/byte_fields.h"

std::vector<uint8_t> encode_rated_end(const RatedEnd& end)
{
    ByteWriter out;
    out.u8(RATED_END_TYPE);
    out.u16(end.levels);
    out.u64(end.state_hash);
    out.u32(static_cast<uint32_t>(end.score[0]));
    out.u32(static_cast<uint32_t>(end.score[1]));
    // The size goes out in one byte and must be 16 to 64 for the decoder to take it.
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
    end.score[0] = static_cast<int32_t>(in.u32());
    end.score[1] = static_cast<int32_t>(in.u32());
    // A size outside the bounds is not handled here: it shows at the ok() below, with any other
    // fault.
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
    // The bound depends on the flag just read: 21 * 999 = 20979 bytes for a list, 200 for a
    // reason.
    const uint32_t size =
        in.count32(answer.rated ? RATED_LIST_ENTRY_BYTES * RATED_LIST_MOST_ENTRIES : RATED_REASON_MAX);
    const std::span<const uint8_t> body = in.bytes(size);
    if (!in.ok()) {
        return std::nullopt;
    }
    if (answer.rated) {
        // Only whole entries pass: 42 bytes are two, 43 are refused.
        if (size % RATED_LIST_ENTRY_BYTES != 0) {
            return std::nullopt;
        }
        answer.list.assign(body.begin(), body.end());
    } else {
        if (body.empty() || std::any_of(body.begin(), body.end(), [](uint8_t c) { return c < 0x20 || c == 0x7F; })) {
            return std::nullopt;
        }
        answer.reason.assign(body.begin(), body.end());
    }
    return answer;
}
