/*
 * Holds the encoder and decoder of the match messages to each other and to fixed bytes. The sample
 * messages from one helper go through encode and decode, then are cut at each length and
 * lengthened by one byte. Packets written out by hand cover what the encoder is not expected to
 * produce, and each must be refused by decode. The last test ties the file hash of a whole buffer
 * to the hash carried on over its parts.
 */
#include <gtest/gtest.h>

#include "game/net/messages.h"

namespace {

std::vector<Message> one_of_each()
{
    // Two events share tick 103 and time 7, so equal positions must count as in order; only a step
    // back is refused further down.
    Inputs inputs{100, 103,
                  {{100, 0, InputKind::KEY_DOWN, 0x04, 1}, {102, 54000, InputKind::BIOS_KEY, 0x1C0D, 0},
                   {103, 7, InputKind::CHARACTER, 0x04, 0xA0}, {103, 7, InputKind::REMOTE_KEY, 0x50, 0}}};
    return {Hello{PROTOCOL_VERSION, "1.0.0"},
            Settings{4321, 2026, 12, 24},
            FileMessage{FileKind::RATINGS, file_hash(std::vector<uint8_t>{1, 2, 3}), {1, 2, 3}},
            inputs,
            Inputs{7, 7, {}},
            StateHash{64, 0x123456789ABCDEF0u},
            Bye{ByeReason::STATES_DISAGREE}};
}

TEST(Messages, EveryMessageComesBackAsItWasSent)
{
    for (const Message& message : one_of_each()) {
        const std::vector<uint8_t> packet = encode(message);
        // The type byte is the variant's index plus one, so reordering the alternatives of Message
        // changes what goes over the wire.
        EXPECT_EQ(packet[0], static_cast<uint8_t>(message.index() + 1));
        const std::optional<Message> back = decode(packet);
        // An assertion, because the next check dereferences the result.
        ASSERT_TRUE(back.has_value()) << "type " << int(packet[0]);
        // Encoding again shows every field came back.
        EXPECT_EQ(encode(*back), packet);
    }
}

TEST(Messages, EveryPacketCutShortOrLengthenedIsRefused)
{
    for (const Message& message : one_of_each()) {
        const std::vector<uint8_t> packet = encode(message);
        // Starts at length 0, so the empty packet is tried too, and stops one byte short of the
        // whole.
        for (size_t length = 0; length < packet.size(); ++length) {
            EXPECT_FALSE(decode(std::span<const uint8_t>(packet).first(length))) << "type " << int(packet[0]) << " cut to " << length;
        }
        std::vector<uint8_t> longer = packet;
        longer.push_back(0);
        EXPECT_FALSE(decode(longer)) << "type " << int(packet[0]);
    }
}

struct BadPacket {
    const char* what;
    std::vector<uint8_t> bytes;
};

TEST(Messages, RefusesWhatNoSideOfOursSends)
{
    const BadPacket cases[] = {
        {"no type", {}},
        {"unknown type", {7}},
        {"type 0", {0}},
        {"hello without the magic", {1, 'P', 'A', 'F', 'M', 1, 0, 0}},
        {"hello with a version text too long", [] {
             // The length byte says 33 and 33 characters do follow, so the packet is complete and
             // only the bound on the text can refuse it.
             std::vector<uint8_t> p = {1, 'P', 'A', 'F', 'N', 1, 0, 33};
             p.resize(p.size() + 33, '1');
             return p;
         }()},
        {"settings in month 13", {2, 0, 0, 0, 0, 0xEA, 0x07, 13, 1}},
        {"file of an unknown kind", {3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"file larger than any level file", {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x41, 0x42, 0x0F, 0}},
        {"inputs for no tick", {4, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"inputs for more ticks than a bundle has", {4, 0, 0, 0, 0, 17, 0, 0, 0}},
        {"inputs with more events than a bundle has", {4, 0, 0, 0, 0, 1, 0, 0x01, 0x04}},
        {"an input past its ticks", {4, 0, 0, 0, 0, 2, 0, 1, 0, 2, 0, 0, 0, 1, 0x04, 0, 0, 0, 0, 0}},
        {"inputs out of order", {4, 0, 0, 0, 0, 2, 0, 2, 0, 1, 0, 0, 0, 1, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x04, 0,
                                 0, 0, 0, 0}},
        {"inputs out of order within a tick", {4, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 9, 0, 1, 0x04, 0, 0, 0, 0, 0, 0, 0, 8, 0,
                                               1, 0x04, 0, 0, 0, 0, 0}},
        {"an input past the end of its tick", {4, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0x8D, 0xD6, 1, 0x04, 0, 0, 0, 0, 0}},
        {"an input of kind 0", {4, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0x04, 0, 0, 0, 0, 0}},
        {"an input of an unknown kind", {4, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, INPUT_KIND_LAST + 1, 0x04, 0, 0, 0, 0, 0}},
        // What a recording refuses in an event the network refuses too.
        {"a key down of key 0", {4, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {"a key down with Shift 2", {4, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0x04, 0, 2, 0, 0, 0}},
        {"a mouse move off the screen", {4, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 6, 0x80, 0x02, 0, 0, 0, 0}},
        {"inputs past the last tick there is", {4, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}},
        {"goodbye for an unknown reason", {6, 5}},
    };
    for (const BadPacket& c : cases) {
        EXPECT_FALSE(decode(c.bytes)) << c.what;
    }
    // The hello's magic in the order it is sent.
    const std::vector<uint8_t> hello = encode(Hello{PROTOCOL_VERSION, ""});
    // Skips the type byte. A round trip would pass just as well with these four bytes reversed on
    // both sides, so the order is checked against the text itself.
    EXPECT_EQ(std::string(hello.begin() + 1, hello.begin() + 5), "PAFN");
}

TEST(Messages, FileHashTellsFilesThatDifferInOneByte)
{
    std::vector<uint8_t> level(241, 0);
    const uint64_t before = file_hash(level);
    level[120] = 1;
    EXPECT_NE(file_hash(level), before);
    // The split at 100 leaves the changed byte, number 120, in the second part: the continued hash
    // must take in both parts to equal the whole one.
    EXPECT_EQ(file_hash_continue(file_hash(std::span(level).first(100)), std::span(level).subspan(100)), file_hash(level));
}

}  // namespace
