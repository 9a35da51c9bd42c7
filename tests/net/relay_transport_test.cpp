/*
 * Plays the server by hand against the game's end of a relay connection, and checks what that end
 * sends, returns and reports as an error. Both ends are a loopback pair used from the test's own
 * thread, so an answer must be queued before the call that reads it. What the game sent is read
 * back afterwards, in the order it was sent.
 */
#include <gtest/gtest.h>

#include "game/net/loopback_transport.h"
#include "game/net/relay_transport.h"
#include "game/options/invite_code.h"

namespace {

// The game's side of the relay against a server played by the test on the other end of a loopback
// pair.
struct RelayEnds {
    RelayEnds()
    {
        auto [near, far] = LoopbackTransport::pair();
        server = std::move(far);
        relay = std::make_unique<RelayTransport>(std::move(near));
    }
    // Nothing waiting becomes an empty packet for decode_relay. The bytes stay in a member, so
    // whatever in the message points into them holds until the next call overwrites them.
    std::optional<RelayMessage> heard()
    {
        packet = server->receive(0).value_or(std::vector<uint8_t>{});
        return decode_relay(packet);
    }
    void say(const RelayMessage& message) { server->send(encode_relay(message)); }

    std::unique_ptr<LoopbackTransport> server;
    std::unique_ptr<RelayTransport> relay;
    std::vector<uint8_t> packet;
};

TEST(RelayTransport, OpensAMatchAnswersPingsOnTheWayAndWaitsForTheOtherPlayer)
{
    RelayEnds ends;
    // The ping lies ahead of the answer, so open() has to reply to it and read on to find the
    // code.
    ends.say(RelayPing{77});
    ends.say(RelayOpened{0x12345});
    std::string error;
    EXPECT_EQ(ends.relay->open(error), std::optional<uint64_t>(0x12345)) << error;
    const auto open = ends.heard();
    ASSERT_TRUE(open && std::holds_alternative<RelayOpen>(*open));
    const auto pong = ends.heard();
    ASSERT_TRUE(pong && std::holds_alternative<RelayPong>(*pong));
    EXPECT_EQ(std::get<RelayPong>(*pong).stamp, 77u);
    // False alone does not tell waiting from failure: the error stays empty while nobody has come,
    // and holds a line once the server refuses.
    EXPECT_FALSE(ends.relay->wait_for_other(0, error));
    EXPECT_EQ(error, "") << "nobody yet, and still waiting";
    ends.say(RelayPaired{});
    EXPECT_TRUE(ends.relay->wait_for_other(0, error)) << error;
}

TEST(RelayTransport, ARefusalOrAServerThatSaysNothingOfOursIsNamed)
{
    struct Case {
        std::vector<uint8_t> answer;
        std::string error;
    };
    // RelayOpened is a proper message but no answer to a join, so it gets a different line from
    // the raw bytes after it.
    const Case cases[] = {
        {encode_relay(RelayRefused{RelayRefusal::NO_SUCH_CODE}), relay_refusal_text(RelayRefusal::NO_SUCH_CODE)},
        {encode_relay(RelayRefused{RelayRefusal::TOO_MANY_TRIES}), "too many wrong codes from here: try again in a minute"},
        {encode_relay(RelayRefused{RelayRefusal::NO_RATING_LIST}), "this server keeps no rating list: play without --rated"},
        {encode_relay(RelayOpened{5}), "the server did not answer as a relay"},
        {{0xEE, 1, 2}, "the server did not understand us"},
    };
    for (const Case& c : cases) {
        RelayEnds ends;
        ends.server->send(c.answer);
        std::string error;
        // The code is given here with its plus and dash and compared below without them: both
        // spellings must parse to the same number.
        EXPECT_FALSE(ends.relay->join(*parse_invite_code("+K7Q2-XW4M"), error));
        EXPECT_EQ(error, c.error);
        const auto join = ends.heard();
        ASSERT_TRUE(join && std::holds_alternative<RelayJoin>(*join));
        EXPECT_EQ(std::get<RelayJoin>(*join).code, *parse_invite_code("K7Q2XW4M"));
    }
}

// The open and the join say whether the player asked for a rated match; a server that pairs only
// players who asked alike refuses the others with a line that tells each what to do.
TEST(RelayTransport, SaysWhetherItsMatchIsRatedAndNamesAMismatch)
{
    for (const bool rated : {false, true}) {
        RelayEnds opener;
        opener.say(RelayOpened{9});
        std::string error;
        ASSERT_TRUE(opener.relay->open(error, rated)) << error;
        const auto open = opener.heard();
        ASSERT_TRUE(open && std::holds_alternative<RelayOpen>(*open));
        EXPECT_EQ(std::get<RelayOpen>(*open).rated, rated);
        // The refusal names the other side's choice: with rated true the opener hears
        // JOINED_UNRATED and the joiner MATCH_UNRATED. It comes after open() succeeded, so
        // wait_for_other() reports it.
        opener.say(RelayRefused{rated ? RelayRefusal::JOINED_UNRATED : RelayRefusal::JOINED_RATED});
        EXPECT_FALSE(opener.relay->wait_for_other(0, error));
        EXPECT_EQ(error, rated ? "the other player joined without --rated, and this match is rated"
                               : "the other player joined with --rated, and this match is not rated");

        RelayEnds joiner;
        joiner.say(RelayRefused{rated ? RelayRefusal::MATCH_UNRATED : RelayRefusal::MATCH_RATED});
        EXPECT_FALSE(joiner.relay->join(9, error, rated));
        EXPECT_EQ(error, rated ? "this match is not rated: join it without --rated"
                               : "this match is rated: join it with --rated");
        const auto join = joiner.heard();
        ASSERT_TRUE(join && std::holds_alternative<RelayJoin>(*join));
        EXPECT_EQ(std::get<RelayJoin>(*join).rated, rated);
    }
}

// In the match: packets go out and come in wrapped, the other side's round trip is added to this
// side's, and the other side's end is seen only after everything it sent before.
TEST(RelayTransport, CarriesTheMatchAndSeesTheOtherSideGoAfterItsLastPacket)
{
    RelayEnds ends;
    const std::vector<uint8_t> ours = {4, 1, 2, 3};
    ends.relay->send(ours);
    const auto out = ends.heard();
    ASSERT_TRUE(out && std::holds_alternative<RelayData>(*out));
    EXPECT_EQ(std::vector<uint8_t>(std::get<RelayData>(*out).packet.begin(), std::get<RelayData>(*out).packet.end()), ours);

    EXPECT_FALSE(ends.relay->round_trip_settled()) << "nothing said of the other side yet";
    ends.say(RelayPeerLink{40, 20});
    // Receiving is what takes in the server's word on the link; no packet is due, so the result is
    // dropped.
    ends.relay->receive(0);
    EXPECT_FALSE(ends.relay->round_trip_settled()) << "the server's first word is of a new connection";
    ends.say(RelayPeerLink{40, 6});
    ends.server->send(encode_relay_data(std::vector<uint8_t>{6, 0}));
    ends.say(RelayPeerGone{PeerGone::TIMED_OUT});
    // One call takes in the link message and returns the data behind it; the end queued last shows
    // at the next call. The spread is then the second link's 6, not the first one's 20.
    EXPECT_EQ(ends.relay->receive(0), (std::vector<uint8_t>{6, 0}));
    EXPECT_EQ(ends.relay->round_trip_ms(), 40u);
    EXPECT_EQ(ends.relay->round_trip_spread_ms(), 6u);
    EXPECT_TRUE(ends.relay->round_trip_settled());
    EXPECT_EQ(ends.relay->receive(0), std::nullopt);
    EXPECT_EQ(ends.relay->state(), LinkState::TIMED_OUT);
}

TEST(RelayTransport, WhatTheServerShouldNotSayInAMatchIsABadPacketForTheLockstep)
{
    RelayEnds ends;
    ends.say(RelayOpened{1});
    // An empty packet is not the same as nullopt, which would mean that nothing came: the lockstep
    // gets something to reject.
    EXPECT_EQ(ends.relay->receive(0), std::vector<uint8_t>{});
    ends.server->send(std::vector<uint8_t>{0x03});   // a DATA with nothing in it
    EXPECT_EQ(ends.relay->receive(0), std::vector<uint8_t>{});
}

}  // namespace
