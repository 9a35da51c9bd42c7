#include <gtest/gtest.h>

#include <vector>

#include "game/net/message_type.h"
#include "game/net/relay_messages.h"
#include "server/match_record.h"

namespace {

std::vector<uint8_t> packet_of(MessageType type, size_t size)
{
    std::vector<uint8_t> packet(size, 0x5A);
    packet[0] = static_cast<uint8_t>(type);
    return packet;
}

// The start of a match as the relay sees it pass: the guest's hello, the host's hello, its level
// file and its settings; then both sides' inputs and a state hash.
TEST(MatchRecord, KeepsEveryPacketWithItsSideAndMomentAndTellsTheStartFromTheInputs)
{
    MatchRecord record;
    const struct {
        uint8_t side;
        MessageType type;
        size_t size;
        uint64_t at_ms;
    } passed[] = {
        {1, MessageType::HELLO, 12, 1000},   {0, MessageType::HELLO, 12, 1001},  {0, MessageType::FILE, 5000, 1001},
        {0, MessageType::SETTINGS, 9, 1002}, {0, MessageType::INPUTS, 9, 1050}, {1, MessageType::INPUTS, 30, 1052},
        {0, MessageType::STATE_HASH, 13, 4000},
    };
    for (const auto& p : passed) {
        EXPECT_FALSE(record.started());
        ASSERT_TRUE(record.append(p.side, packet_of(p.type, p.size), p.at_ms));
        if (p.type == MessageType::INPUTS) {
            break;
        }
    }
    EXPECT_TRUE(record.started());
    ASSERT_TRUE(record.append(1, packet_of(MessageType::INPUTS, 30), 1052));
    ASSERT_TRUE(record.append(0, packet_of(MessageType::STATE_HASH, 13), 4000));
    ASSERT_EQ(record.size(), std::size(passed));
    EXPECT_EQ(record.start_packets(), 4u);
    for (size_t i = 0; i < record.size(); ++i) {
        const RecordedPacket got = record.at(i);
        EXPECT_EQ(got.side, passed[i].side) << i;
        EXPECT_EQ(got.at_ms, passed[i].at_ms) << i;
        EXPECT_EQ(got.start, i < 4) << i;
        EXPECT_EQ(std::vector<uint8_t>(got.bytes.begin(), got.bytes.end()), packet_of(passed[i].type, passed[i].size)) << i;
        EXPECT_EQ(std::vector<uint8_t>(got.watched.begin(), got.watched.end()), encode_relay_watched(got.side, got.bytes)) << i;
    }
    // A state hash or a hello after the inputs have begun is no part of the start.
    ASSERT_TRUE(record.append(0, packet_of(MessageType::HELLO, 12), 4001));
    EXPECT_EQ(record.start_packets(), 4u);
    EXPECT_FALSE(record.at(record.size() - 1).start);
}

// A clock of the caller's that goes back (or a packet of no bytes) does not disorder the record.
TEST(MatchRecord, MomentsNeverGoBackAndAnEmptyPacketIsNotKept)
{
    MatchRecord record;
    ASSERT_TRUE(record.append(0, packet_of(MessageType::HELLO, 4), 5000));
    ASSERT_TRUE(record.append(1, packet_of(MessageType::HELLO, 4), 4000));
    EXPECT_EQ(record.at(1).at_ms, 5000u);
    EXPECT_FALSE(record.append(0, {}, 6000));
    EXPECT_EQ(record.size(), 2u);
    EXPECT_FALSE(record.full());
}

// The bound counts the bookkeeping too; once a packet does not fit, the record is full and keeps
// nothing more, even a packet that would fit, so that what it holds is always a match's beginning
// without a gap.
TEST(MatchRecord, PastItsBoundTheRecordIsFullAndKeepsNothingMore)
{
    MatchRecord record(4096);
    size_t kept = 0;
    while (record.append(static_cast<uint8_t>(kept % 2), packet_of(MessageType::INPUTS, 100), 10 * kept)) {
        ++kept;
        ASSERT_LE(record.bytes(), 4096u);
    }
    EXPECT_TRUE(record.full());
    EXPECT_GT(kept, 30u);
    EXPECT_EQ(record.size(), kept);
    EXPECT_FALSE(record.append(0, packet_of(MessageType::INPUTS, 1), 100'000));
    EXPECT_EQ(record.size(), kept);
    // A match's largest packet alone does not fit in a small record, and makes it full at once.
    MatchRecord small(4096);
    EXPECT_FALSE(small.append(0, packet_of(MessageType::FILE, 5000), 0));
    EXPECT_TRUE(small.full());
    EXPECT_EQ(small.size(), 0u);
    // The default holds a start of two whole files of a megabyte, and three hours of both sides'
    // inputs beside: a bundle a tick from each, of some 20 bytes, and its bookkeeping.
    MatchRecord whole;
    EXPECT_TRUE(whole.append(0, packet_of(MessageType::FILE, 1'000'014), 0));
    EXPECT_TRUE(whole.append(0, packet_of(MessageType::FILE, 1'000'014), 0));
    EXPECT_GT(MAX_MATCH_RECORD_BYTES - whole.bytes(), size_t{3} * 3600 * 2 * 19 * (20 + 16));
}

}  // namespace
