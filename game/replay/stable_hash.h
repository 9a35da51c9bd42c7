#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// FNV-1a, 64 bits (over bytes, or over words for bulk): the same number for the same bytes on every machine and in every build, which
// is all a recording asks of its hashes (they guard against mistakes, not against forgery).
class StableHash {
public:
    void add(const void* bytes, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(bytes);
        for (size_t i = 0; i < size; ++i) {
            value_ = (value_ ^ p[i]) * 0x100000001B3;
        }
    }
    // The same step over little-endian 64-bit words, eight times fewer for a screen's planes; size
    // is a multiple of 8.
    void add_words(const void* bytes, size_t size)
    {
        static_assert(std::endian::native == std::endian::little, "the words are read as little-endian");
        const auto* p = static_cast<const uint8_t*>(bytes);
        for (size_t i = 0; i < size; i += 8) {
            uint64_t word = 0;
            std::memcpy(&word, p + i, sizeof word);
            value_ = (value_ ^ word) * 0x100000001B3;
        }
    }
    template <typename T>
    void add_value(const T& value)
    {
        add(&value, sizeof value);
    }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xCBF29CE484222325;
};
