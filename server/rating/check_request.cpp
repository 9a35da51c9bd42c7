/*
 * Writes and reads the two messages between the server and its checker. No field carries a tag, so
 * each decoder has to take the fields in exactly the order its encoder writes them, and the two
 * must be changed together. A decoder compares the magic first, reads all the rest, and asks ok()
 * once at the end, so that a failed read gives nothing rather than a half-filled value.
 */
#include "server/rating/check_request.h"

#include <algorithm>

#include "common/byte_fields.h"

namespace {

void write_end(ByteWriter& out, const ReportedEnd& end)
{
    out.u16(end.levels);
    out.u64(end.state_hash);
    // Scores travel as their unsigned bit pattern and are cast back on reading: -1 is sent as
    // 0xFFFFFFFF and read as -1 again.
    out.u32(static_cast<uint32_t>(end.score[0]));
    out.u32(static_cast<uint32_t>(end.score[1]));
}

ReportedEnd read_end(ByteReader& in)
{
    ReportedEnd end;
    end.levels = in.u16();
    end.state_hash = in.u64();
    end.score[0] = static_cast<int32_t>(in.u32());
    end.score[1] = static_cast<int32_t>(in.u32());
    return end;
}

std::vector<uint8_t> read_sized(ByteReader& in, uint32_t most)
{
    const uint32_t size = in.count32(most);
    const std::span<const uint8_t> bytes = in.bytes(size);
    return {bytes.begin(), bytes.end()};
}

}  // namespace

std::vector<uint8_t> encode_check_request(const CheckRequest& request)
{
    ByteWriter out;
    out.u32(CHECK_REQUEST_MAGIC);
    // The limits are not tested here: RatingDesk::rate turns away a larger recording or level file
    // before it builds a request.
    out.u32(static_cast<uint32_t>(request.recording.size()));
    out.bytes(request.recording);
    out.u32(static_cast<uint32_t>(request.levels.size()));
    out.bytes(request.levels);
    for (const ReportedEnd& end : request.reported) {
        write_end(out, end);
    }
    return out.take();
}

std::optional<CheckRequest> decode_check_request(std::span<const uint8_t> bytes)
{
    ByteReader in(bytes);
    if (in.u32() != CHECK_REQUEST_MAGIC) {
        return std::nullopt;
    }
    CheckRequest request;
    request.recording = read_sized(in, MAX_CHECKED_RECORDING);
    request.levels = read_sized(in, MAX_CHECKED_LEVELS);
    for (ReportedEnd& end : request.reported) {
        end = read_end(in);
    }
    if (!in.ok()) {
        return std::nullopt;
    }
    return request;
}

std::vector<uint8_t> encode_check_verdict(const CheckVerdict& verdict)
{
    ByteWriter out;
    out.u32(CHECK_VERDICT_MAGIC);
    out.u8(verdict.agrees ? 1 : 0);
    // A longer reason is cut and not refused: of 250 bytes the first 200 are sent, the most that
    // the decoder asks for.
    const size_t reason_size = std::min(verdict.reason.size(), MAX_REASON);
    out.u16(static_cast<uint16_t>(reason_size));
    out.bytes(std::span(reinterpret_cast<const uint8_t*>(verdict.reason.data()), reason_size));
    write_end(out, verdict.replayed);
    // Names go without a size, as each is a fixed 13 bytes; the decoder relies on that width to
    // find the scores after them.
    for (const auto& name : verdict.result.names) {
        out.bytes(name);
    }
    out.u32(static_cast<uint32_t>(verdict.result.score[0]));
    out.u32(static_cast<uint32_t>(verdict.result.score[1]));
    return out.take();
}

std::optional<CheckVerdict> decode_check_verdict(std::span<const uint8_t> bytes)
{
    ByteReader in(bytes);
    if (in.u32() != CHECK_VERDICT_MAGIC) {
        return std::nullopt;
    }
    CheckVerdict verdict;
    verdict.agrees = in.u8_in(0, 1) == 1;
    const std::span<const uint8_t> reason = in.bytes(in.count16(MAX_REASON));
    verdict.reason.assign(reason.begin(), reason.end());
    verdict.replayed = read_end(in);
    for (auto& name : verdict.result.names) {
        const std::span<const uint8_t> read = in.bytes(RATED_NAME_BYTES);
        std::copy(read.begin(), read.end(), name.begin());
    }
    verdict.result.score[0] = static_cast<int32_t>(in.u32());
    verdict.result.score[1] = static_cast<int32_t>(in.u32());
    if (!in.ok()) {
        return std::nullopt;
    }
    return verdict;
}
