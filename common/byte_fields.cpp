/*
 * Moves fixed-width numbers in and out of a byte sequence, lowest byte first; on the reading side
 * a field that runs short sets the failed flag and leaves the position where it was.
 */
#include "common/byte_fields.h"

void ByteWriter::little_endian(uint64_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        // The u16 0x1234 goes out as 0x34, then 0x12.
        bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

uint64_t ByteReader::little_endian(int width)
{
    if (failed_ || left() < static_cast<size_t>(width)) {
        failed_ = true;
        return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        // Widened before the shift: a promoted byte is only an int, too narrow for shifts up to
        // 56.
        value |= uint64_t(bytes_[position_++]) << (8 * i);
    }
    return value;
}

uint32_t ByteReader::at_most(uint32_t value, uint32_t max)
{
    if (value > max) {
        failed_ = true;
        return 0;
    }
    return value;
}

uint32_t ByteReader::count16(uint32_t max) { return at_most(u16(), max); }
uint32_t ByteReader::count32(uint32_t max) { return at_most(u32(), max); }

uint8_t ByteReader::u8_in(uint8_t low, uint8_t high)
{
    const uint8_t value = u8();
    if (value < low || value > high) {
        // The fallback is low, not zero, so the caller's value stays in range even after a
        // failure.
        failed_ = true;
        return low;
    }
    return value;
}

std::span<const uint8_t> ByteReader::bytes(size_t size)
{
    if (failed_ || left() < size) {
        failed_ = true;
        return {};
    }
    const std::span<const uint8_t> out = bytes_.subspan(position_, size);
    position_ += size;
    return out;
}
