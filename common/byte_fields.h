#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// The fields of every format we write in bytes (recordings, the network's packets): fixed-width
// little-endian numbers, counts and sizes before what they count. The writer appends. The reader
// checks every field against what is left and against the bound the caller gives; once anything is
// wrong it stays failed and reads only zeros, so that a format's reader reads on and looks once.
class ByteWriter {
public:
    void u8(uint8_t value) { bytes_.push_back(value); }
    void u16(uint16_t value) { little_endian(value, 2); }
    void u32(uint32_t value) { little_endian(value, 4); }
    void u64(uint64_t value) { little_endian(value, 8); }
    void bytes(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    const std::vector<uint8_t>& written() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    void little_endian(uint64_t value, int width);

    std::vector<uint8_t> bytes_;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint8_t u8() { return static_cast<uint8_t>(little_endian(1)); }
    uint16_t u16() { return static_cast<uint16_t>(little_endian(2)); }
    uint32_t u32() { return static_cast<uint32_t>(little_endian(4)); }
    uint64_t u64() { return little_endian(8); }
    // A count or size that may be at most max.
    uint32_t count16(uint32_t max);
    uint32_t count32(uint32_t max);
    // A value that must lie in [low, high].
    uint8_t u8_in(uint8_t low, uint8_t high);
    // The next size bytes, empty when fewer are left.
    std::span<const uint8_t> bytes(size_t size);

    // Every field was there and valid, and nothing is left over.
    bool ok() const { return !failed_ && position_ == bytes_.size(); }
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }
    size_t left() const { return bytes_.size() - position_; }

private:
    uint64_t little_endian(int width);
    uint32_t at_most(uint32_t value, uint32_t max);

    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    bool failed_ = false;
};
