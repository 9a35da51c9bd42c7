/*
 * Moves integers and byte runs in and out of a packet, lowest byte first whatever the machine's
 * own order. Integers wider than a byte are written through put, and integer reads go through
 * little_endian, so range checks such as count16 sit on top of one length check.
 */
#include "game/net/packet.h"

namespace {

// 0x1234 with width 2 goes out as 0x34, then 0x12.
void put(std::vector<uint8_t>& out, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

void PacketWriter::u16(uint16_t value) { put(bytes_, value, 2); }
void PacketWriter::u32(uint32_t value) { put(bytes_, value, 4); }
void PacketWriter::u64(uint64_t value) { put(bytes_, value, 8); }
void PacketWriter::bytes(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

uint64_t PacketReader::little_endian(int width)
{
    // position_ never passes the packet's end, so this subtraction cannot wrap, as position_ +
    // width could in bytes().
    if (failed_ || packet_.size() - position_ < static_cast<size_t>(width)) {
        failed_ = true;
        return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        value |= uint64_t(packet_[position_++]) << (8 * i);
    }
    return value;
}

uint8_t PacketReader::u8() { return static_cast<uint8_t>(little_endian(1)); }
uint16_t PacketReader::u16() { return static_cast<uint16_t>(little_endian(2)); }
uint32_t PacketReader::u32() { return static_cast<uint32_t>(little_endian(4)); }
uint64_t PacketReader::u64() { return little_endian(8); }

uint32_t PacketReader::count16(uint32_t max)
{
    const uint32_t value = u16();
    // A refused count comes back as 0, so a loop over it does nothing.
    if (value > max) {
        failed_ = true;
        return 0;
    }
    return value;
}

uint32_t PacketReader::count32(uint32_t max)
{
    const uint32_t value = u32();
    if (value > max) {
        failed_ = true;
        return 0;
    }
    return value;
}

uint8_t PacketReader::u8_in(uint8_t low, uint8_t high)
{
    const uint8_t value = u8();
    if (value < low || value > high) {
        failed_ = true;
        // low, not 0, keeps the result inside the caller's range even after a failure.
        return low;
    }
    return value;
}

std::span<const uint8_t> PacketReader::bytes(size_t size)
{
    if (failed_ || packet_.size() - position_ < size) {
        failed_ = true;
        return {};
    }
    // A view into the packet, not a copy: it lives no longer than the packet's storage.
    const std::span<const uint8_t> out = packet_.subspan(position_, size);
    position_ += size;
    return out;
}
