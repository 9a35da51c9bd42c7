/*
 * Keeps a match's packets back to back in one byte buffer, each behind two bytes of relay header,
 * with a parallel list of offsets, sizes and moments. Reading by index gives views into that
 * buffer, so an append may move what an earlier read returned.
 */
#include "server/match_record.h"

#include <limits>

#include "game/net/message_type.h"
#include "game/net/relay_messages.h"

namespace {

constexpr size_t WATCHED_HEADER = 2;

}  // namespace

bool MatchRecord::append(uint8_t side, std::span<const uint8_t> packet, uint64_t now_ms)
{
    if (full_ || packet.empty()) {
        return false;
    }
    const size_t size = WATCHED_HEADER + packet.size();
    // Offsets and sizes are stored in 32 bits; the second test keeps them from wrapping should
    // max_bytes_ be set above 4 GB.
    if (bytes() + size + sizeof(Entry) > max_bytes_ || bytes_.size() + size > std::numeric_limits<uint32_t>::max()) {
        full_ = true;
        // What is kept is no longer the whole match: nothing more is kept, not even what would fit.
        return false;
    }
    if (entries_.empty()) {
        first_ms_ = now_ms;
    }
    const uint64_t since = now_ms > first_ms_ ? now_ms - first_ms_ : 0;
    const uint32_t at = since > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                      : static_cast<uint32_t>(since);
    // Moments never go back, whatever the clock of the caller did.
    const uint32_t last = entries_.empty() ? 0 : entries_.back().at_ms;
    entries_.push_back({static_cast<uint32_t>(bytes_.size()), static_cast<uint32_t>(size), at < last ? last : at, side});
    bytes_.push_back(static_cast<uint8_t>(RelayType::WATCHED));
    bytes_.push_back(side);
    bytes_.insert(bytes_.end(), packet.begin(), packet.end());
    // The flag is set before the count below, so the first inputs packet is not part of the start:
    // three packets and then inputs leave start_packets_ at 3.
    if (!inputs_begun_ && packet[0] == static_cast<uint8_t>(MessageType::INPUTS)) {
        inputs_begun_ = true;
    }
    if (!inputs_begun_) {
        ++start_packets_;
    }
    return true;
}

RecordedPacket MatchRecord::at(size_t index) const
{
    const Entry& entry = entries_.at(index);
    const std::span<const uint8_t> watched = std::span<const uint8_t>(bytes_).subspan(entry.offset, entry.size);
    return {entry.side, first_ms_ + entry.at_ms, index < start_packets_, watched.subspan(WATCHED_HEADER), watched};
}
