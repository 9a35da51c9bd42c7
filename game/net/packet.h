#pragma once
#include <cstdint>
#include <span>
#include <vector>

// Packets on the wire: fixed-width little-endian fields, counts and sizes before what they count.
// The writer appends; the reader checks every field against what is left and against the bound the
// caller gives, and once anything is wrong it stays failed and reads only zeros, so that a message
// reader checks ok() once at its end.
class PacketWriter {
public:
    void u8(uint8_t value) { bytes_.push_back(value); }
    void u16(uint16_t value);
    void u32(uint32_t value);
    void u64(uint64_t value);
    void bytes(std::span<const uint8_t> data);
    const std::vector<uint8_t>& packet() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class PacketReader {
public:
    explicit PacketReader(std::span<const uint8_t> packet) : packet_(packet) {}

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    // A count or size that may be at most max.
    uint32_t count16(uint32_t max);
    uint32_t count32(uint32_t max);
    // A value that must lie in [low, high].
    uint8_t u8_in(uint8_t low, uint8_t high);
    // The next size bytes, empty when fewer are left.
    std::span<const uint8_t> bytes(size_t size);
    // Every field was there and valid, and nothing is left over.
    bool ok() const { return !failed_ && position_ == packet_.size(); }
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }

private:
    uint64_t little_endian(int width);

    std::span<const uint8_t> packet_;
    size_t position_ = 0;
    bool failed_ = false;
};
