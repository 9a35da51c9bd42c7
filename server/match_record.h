#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// What the relay keeps of a match it carries: every packet of the match as it passed, with the side
// that sent it and the moment it arrived, so that the match can be played again from its start
// (by a watcher who comes in the middle). The start is what passed before the first inputs: both
// hellos, the host's files and its settings; the rest is the inputs, the state hashes and the
// goodbye. The relay reads only each packet's type byte; whoever plays the packets again checks
// them as any packet from the network.
//
// A match keeps at most max_bytes, its bookkeeping counted: the start's files (two of a megabyte
// at most) and hours of inputs (a tick of both sides costs some 50 bytes). Past that the record is full, keeps nothing more, and says so;
// the match itself goes on.
inline constexpr size_t MAX_MATCH_RECORD_BYTES = 16u << 20;

struct RecordedPacket {
    uint8_t side = 0;        // 0 the host (who opened the match), 1 the guest
    uint64_t at_ms = 0;      // when the relay received it
    bool start = false;      // one of the match's start
    std::span<const uint8_t> bytes;   // the match's packet, without the relay's DATA byte
    // The same as the relay's WATCHED message (its type, the side, the packet), kept so, so that
    // the record is sent to many watchers without being wrapped for each.
    std::span<const uint8_t> watched;
};

class MatchRecord {
public:
    explicit MatchRecord(size_t max_bytes = MAX_MATCH_RECORD_BYTES) : max_bytes_(max_bytes) {}

    // A packet of the match that side sent, received at now_ms (never earlier than the last). False,
    // keeping nothing, once it no longer fits.
    bool append(uint8_t side, std::span<const uint8_t> packet, uint64_t now_ms);

    size_t size() const { return entries_.size(); }
    // The packet of that index, in the order they came; valid until the next append.
    RecordedPacket at(size_t index) const;
    // How many of the first packets are the start.
    size_t start_packets() const { return start_packets_; }
    // Whether the inputs have begun, so that the start is whole.
    bool started() const { return inputs_begun_; }
    bool full() const { return full_; }
    // What the record holds, its bookkeeping counted.
    size_t bytes() const { return bytes_.size() + entries_.size() * sizeof(Entry); }

private:
    // Each packet is kept as its WATCHED message.
    struct Entry {
        uint32_t offset;
        uint32_t size;
        uint32_t at_ms;   // since the first packet
        uint8_t side;
    };

    size_t max_bytes_;
    std::vector<uint8_t> bytes_;
    std::vector<Entry> entries_;
    uint64_t first_ms_ = 0;
    size_t start_packets_ = 0;
    bool inputs_begun_ = false;
    bool full_ = false;
};
