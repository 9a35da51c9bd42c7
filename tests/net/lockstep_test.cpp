/*
 * Plays both sides of a match in one thread, a host and a guest Lockstep joined by a loopback
 * link, and checks that both get the same inputs at the same ticks. add_local stamps an input with
 * a tick later by the delay, publish closes ticks and sends them, receive takes in what has
 * arrived, and take_through hands out the inputs up to a tick. The tests name the ticks
 * themselves, so the order of the calls alone decides what each side knows. Other tests send wrong
 * messages, lose packets or cut the link and look at the fault reported.
 */
#include <gtest/gtest.h>

#include "game/net/lockstep.h"
#include "game/net/loopback_transport.h"

namespace {

// The links are declared before the two Lockstep members, which are built on them: members are
// constructed in this order and destroyed in reverse, so the links outlive their users.
struct Pair {
    std::unique_ptr<LoopbackTransport> host_link, guest_link;
    Lockstep host, guest;
    explicit Pair(uint32_t delay = 1, decltype(LoopbackTransport::pair()) links = LoopbackTransport::pair())
        : host_link(std::move(links.first)),
          guest_link(std::move(links.second)),
          host(*host_link, HOST_SIDE, delay),
          guest(*guest_link, GUEST_SIDE, delay)
    {
    }
    // Both clocks at the tick: each closes its inputs and takes in the other's.
    void both_at(uint32_t tick)
    {
        // Both publish before either receives, so each side has the other's inputs for this tick
        // when the call returns. What a side publishes here can therefore acknowledge only what it
        // received in earlier calls.
        host.publish(tick);
        guest.publish(tick);
        host.receive(0);
        guest.receive(0);
    }
};

// Packs side and key into one number for short comparisons: the guest's 0x48 becomes 0x1048, the
// host's 0x1E stays 0x001E. Values of 0x1000 and up would run into the side. Ticks are left out,
// so a test that cares about them looks at the inputs themselves.
std::vector<uint16_t> values(const std::vector<SidedInput>& inputs)
{
    std::vector<uint16_t> out;
    for (const SidedInput& input : inputs) {
        out.push_back(static_cast<uint16_t>(input.side * 0x1000 + input.input.a));
    }
    return out;
}

TEST(Lockstep, TheGuestsKeysGoAsTheOtherMachinesKeysAndOnlyTheHostsReachTheBiosKeyboard)
{
    const InputEvent down{0, InputKind::KEY_DOWN, 0x50, 0}, repeat{0, InputKind::KEY_REPEAT, 0x50, 1},
        up{0, InputKind::KEY_UP, 0x50, 0}, typed{0, InputKind::CHARACTER, 0x04, 'a'}, word{0, InputKind::BIOS_KEY, 0x1C0D, 0},
        mouse{0, InputKind::MOUSE_MOVE, 3, 4}, catch_up{0, InputKind::CATCH_UP, 0, 900};
    EXPECT_EQ(shared_form(GUEST_SIDE, down), (StampedInput{0, 0, InputKind::REMOTE_KEY, 0x50, 0}));
    // A repeat goes out as one more press, and its 1 in the last field is dropped.
    EXPECT_EQ(shared_form(GUEST_SIDE, repeat), (StampedInput{0, 0, InputKind::REMOTE_KEY, 0x50, 0}));
    // An empty result means that the input is not sent. The guest's release is among these, so the
    // host's machine hears of his presses only.
    for (const InputEvent& kept_home : {up, word, mouse, catch_up}) {
        EXPECT_FALSE(shared_form(GUEST_SIDE, kept_home)) << int(kept_home.kind);
    }
    EXPECT_EQ(shared_form(GUEST_SIDE, typed), (StampedInput{0, 0, InputKind::CHARACTER, 0x04, 'a'}))
        << "for when the guest types his name";
    // The host's release and BIOS word do go out, unlike the guest's.
    for (const InputEvent& as_is : {down, repeat, up, typed, word}) {
        EXPECT_EQ(shared_form(HOST_SIDE, as_is), (StampedInput{0, 0, as_is.kind, as_is.a, as_is.b}));
    }
    EXPECT_FALSE(shared_form(HOST_SIDE, mouse));
    EXPECT_FALSE(shared_form(HOST_SIDE, catch_up)) << "each window keeps up with real time by itself";
}

TEST(Lockstep, AClockEntersATickOnlyOnceTheOtherSideHasClosedIt)
{
    Pair p(2);
    // Nothing has been received yet, so not even tick 0 may be entered.
    EXPECT_FALSE(p.host.ready_for(0));
    p.guest.publish(0);   // closes ticks 0 and 1
    p.host.receive(0);
    EXPECT_TRUE(p.host.ready_for(1));
    EXPECT_FALSE(p.host.ready_for(2));
    // With a delay of 2, publishing at tick 5 closes everything up to 5 + 2 - 1 = 6.
    p.guest.publish(5);
    p.host.receive(0);
    EXPECT_TRUE(p.host.ready_for(6));
    EXPECT_FALSE(p.host.ready_for(7));
}

TEST(Lockstep, BothMachinesGetTheSameInputsAtTheSameTicksTheHostsFirst)
{
    Pair p(2);
    // Closes ticks 0 and 1 on both sides; the keys added next are stamped 2 and 3, which are still
    // open.
    p.both_at(0);
    p.guest.add_local(0, 0, InputKind::REMOTE_KEY, 0x48, 0);   // takes effect at tick 2
    p.host.add_local(0, 0, InputKind::KEY_DOWN, 0x1E, 0);
    p.host.add_local(1, 0, InputKind::KEY_DOWN, 0x20, 0);    // tick 3
    p.both_at(1);
    p.both_at(2);
    EXPECT_TRUE(p.host.take_through(1).empty());
    // The guest's key was added first, but at the same moment the host's goes ahead on both
    // machines.
    const std::vector<uint16_t> at_two = {0x001E, 0x1048};
    EXPECT_EQ(values(p.host.take_through(2)), at_two);
    EXPECT_EQ(values(p.guest.take_through(2)), at_two);
    p.both_at(3);
    // take_through removes what it hands out, so the keys of tick 2 do not come again.
    EXPECT_EQ(values(p.host.take_through(3)), (std::vector<uint16_t>{0x0020}));
    EXPECT_EQ(values(p.guest.take_through(3)), (std::vector<uint16_t>{0x0020}));
}

TEST(Lockstep, InputsKeepTheirPlaceWithinTheirTickOnBothMachines)
{
    Pair p(1);
    p.host.add_local(0, 30000, InputKind::KEY_DOWN, 0x04, 0);
    p.guest.add_local(0, 10000, InputKind::REMOTE_KEY, 0x50, 0);
    p.guest.add_local(0, 40000, InputKind::REMOTE_KEY, 0x4F, 0);
    p.both_at(1);
    // Time within the tick goes before side: the guest's 10000 us, the host's 30000, then the
    // guest's 40000.
    const std::vector<uint16_t> in_order = {0x1050, 0x0004, 0x104F};
    EXPECT_EQ(values(p.host.take_through(1)), in_order);
    EXPECT_EQ(values(p.guest.take_through(1)), in_order);
}

// A key from each side at one moment: both machines take the host's, then the guest's a poll
// later, so that a program reading one key slot a look sees both.
TEST(Lockstep, InputsOfBothSidesAtOneMomentAreKeptAPollApartOnBothMachines)
{
    Pair p(1);
    p.host.add_local(0, 0, InputKind::KEY_DOWN, 0x19, 0);
    p.guest.add_local(0, 0, InputKind::REMOTE_KEY, 0x50, 0);
    p.guest.add_local(0, 0, InputKind::REMOTE_KEY, 0x4B, 0);
    p.both_at(1);
    for (Lockstep* side : {&p.host, &p.guest}) {
        const std::vector<SidedInput> got = side->take_through(1);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].side, HOST_SIDE);
        // The checks are on the gaps: each key must stand 1000 us after the one before it, in the
        // same tick.
        for (size_t i = 1; i < got.size(); ++i) {
            EXPECT_EQ(got[i].input.tick, got[0].input.tick);
            EXPECT_EQ(got[i].input.within_us, got[i - 1].input.within_us + 1000) << "a poll after the one before";
        }
    }
}

TEST(Lockstep, ALowerDelayNeverStampsAnInputBeforeOnesAlreadySentOrStamped)
{
    Pair p(4);
    p.host.publish(10);                                 // ticks up to 13 are closed
    p.host.add_local(10, 0, InputKind::KEY_DOWN, 1, 0);      // tick 14
    // From here an input at tick 10 would be stamped 11, a tick already closed and sent.
    p.host.set_delay_ticks(1);
    p.host.add_local(10, 0, InputKind::KEY_DOWN, 2, 0);      // would be 11: still 14
    p.host.add_local(14, 0, InputKind::KEY_DOWN, 3, 0);      // tick 15
    p.host.publish(14);
    p.host.publish(15);
    // One receive takes in all the bundles waiting, from the three calls of publish.
    p.guest.receive(0);
    EXPECT_TRUE(p.guest.ready_for(15));
    const std::vector<SidedInput> got = p.guest.take_through(15);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].input.tick, 14u);
    EXPECT_EQ(got[1].input.tick, 14u);
    EXPECT_EQ(got[1].input.within_us, got[0].input.within_us + 1000) << "a poll after the first";
    EXPECT_EQ(got[2].input.tick, 15u);
    EXPECT_EQ(got[2].input.a, 3);
}

TEST(Lockstep, ALongJumpOfTheClockGoesOutInBundlesOfBoundedSize)
{
    Pair p(1);
    for (uint16_t i = 0; i < 100; ++i) {
        // Each key has a code of its own, though the checks below go by count and tick.
        p.host.add_local(0, 0, InputKind::KEY_DOWN, uint16_t(4 + i), 0);   // all at one point
    }
    p.host.publish(40);
    p.guest.receive(0);
    EXPECT_TRUE(p.guest.ready_for(40));
    // The guest is the judge of the bundles: all 41 ticks, 0 to 40, are closed and nothing in them
    // counted as a bad packet.
    EXPECT_EQ(p.guest.fault_before(40), NetFault::NONE);
    // A poll apart each, they fill the first tick and go on into the next.
    const std::vector<SidedInput> got = p.guest.take_through(40);
    ASSERT_EQ(got.size(), 100u);
    // A tick lasts about 54.9 ms and the keys stand 1 ms apart, so indexes 0 to 54 fit into tick 1
    // at 0 to 54 ms, and index 55 at 55 ms falls into tick 2.
    EXPECT_EQ(got[54].input.tick, 1u);
    EXPECT_EQ(got[55].input.tick, 2u);
}

TEST(Lockstep, StatesThatDisagreeEndTheMatchOnBothSides)
{
    Pair p;
    p.host.compare_state(64, 111);
    // The host's value reaches the guest before the guest has one of its own for tick 64, so it
    // has to be kept until then. The host meets the opposite order, its own value first.
    p.guest.receive(0);
    p.guest.compare_state(64, 111);
    p.host.receive(0);
    EXPECT_EQ(p.host.fault_before(0), NetFault::NONE);
    EXPECT_EQ(p.guest.fault_before(0), NetFault::NONE);
    p.host.compare_state(128, 222);
    // Here both sides have their own value before they receive, and each finds the difference for
    // itself.
    p.guest.compare_state(128, 223);
    p.guest.receive(0);
    p.host.receive(0);
    EXPECT_EQ(p.guest.fault_before(0), NetFault::STATES_DISAGREE);
    EXPECT_EQ(p.host.fault_before(0), NetFault::STATES_DISAGREE);
}

TEST(Lockstep, ASideThatLeavesIsAFaultOnlyWhereItsInputsRunOut)
{
    Pair p(3);
    // The goodbye follows these inputs over the link. One receive brings the guest both, yet he
    // may play on through tick 2 before the fault counts.
    p.host.publish(0);   // ticks 0 to 2
    p.host.leave(ByeReason::LEFT);
    p.guest.receive(0);
    EXPECT_EQ(p.guest.fault_before(2), NetFault::NONE);
    EXPECT_EQ(p.guest.fault_before(3), NetFault::LEFT);
}

TEST(Lockstep, SilenceIsATimeOutAndAPacketOfNoUseABadPacketForBoth)
{
    Pair quiet;
    // The cut link reports the time-out at once, so the test does not have to wait for one.
    quiet.host_link->cut();
    quiet.guest.receive(0);
    EXPECT_EQ(quiet.guest.fault_before(0), NetFault::TIMED_OUT);

    Pair p;
    const std::vector<uint8_t> noise = {0x42, 0x13};
    // Sent straight over the link, past the host's Lockstep.
    p.host_link->send(noise);
    p.guest.receive(0);
    EXPECT_EQ(p.guest.fault_before(0), NetFault::BAD_PACKET);
    p.host.receive(0);
    EXPECT_EQ(p.host.fault_before(0), NetFault::BAD_PACKET) << "the refusal is answered";

    // Inputs that skip a tick, a guest's key as the host's, the mouse, a hello in the middle of play:
    // none of them is the other side's to send.
    const Message wrongs[] = {Inputs{5, 6, {}}, Inputs{0, 0, {{0, 0, InputKind::KEY_DOWN, 0x04, 0}}},
                              Inputs{0, 0, {{0, 0, InputKind::MOUSE_MOVE, 1, 1}}}, Hello{}};
    for (const Message& wrong : wrongs) {
        // A new pair for each message, so that the fault belongs to that message alone.
        Pair q;
        q.guest_link->send(encode(wrong));
        q.host.receive(0);
        EXPECT_EQ(q.host.fault_before(0), NetFault::BAD_PACKET);
    }
}

}  // namespace

namespace {

TEST(Lockstep, ALostPacketIsMadeGoodByTheNextTicksRepeatWithoutTheResendAndNothingComesTwice)
{
    Pair p(1);
    p.both_at(0);
    p.both_at(1);
    // The host's next bundle (tick 2, with its key) and the repeat beside it are lost; the
    // reliable copy waits for its resend.
    p.host_link->lose({0, 1});
    // Added at tick 1 with a delay of 1, so it belongs to tick 2, whose packets are the ones lost.
    p.host.add_local(1, 0, InputKind::KEY_DOWN, 0x04, 0);
    p.both_at(2);
    EXPECT_FALSE(p.guest.ready_for(2));
    p.both_at(3);
    ASSERT_TRUE(p.guest.ready_for(3)) << "the repeat of tick 3 brings tick 2 along";
    EXPECT_EQ(values(p.guest.take_through(3)), (std::vector<uint16_t>{0x0004}));
    // The reliable copy of tick 2 arrives after the guest has taken its key from the repeat; if it
    // counted again, take_through(4) would hand out the key twice.
    p.host_link->resend();
    p.both_at(4);
    EXPECT_TRUE(p.guest.ready_for(4));
    EXPECT_TRUE(p.guest.take_through(4).empty()) << "the late copies add nothing";
    EXPECT_EQ(p.guest.fault_before(4), NetFault::NONE);
}

TEST(Lockstep, ARepeatCarriesOnlyWhatTheOtherSideHasNotAcknowledged)
{
    Pair p(1);
    p.host.add_local(0, 0, InputKind::KEY_DOWN, 0x04, 0);   // tick 1
    p.both_at(0);
    p.both_at(1);
    // The guest publishes before he receives, so his packet cannot yet speak for the host's tick
    // 2, which reaches him a moment later. The host must go on repeating from there.
    p.both_at(2);   // the guest's last word acknowledged ticks 0 to 1
    p.host.add_local(3, 0, InputKind::KEY_DOWN, 0x05, 0);   // tick 4
    p.host.publish(4);
    // The reliable bundle of tick 4, then the repeat, which starts at the first tick the guest
    // has not acknowledged.
    std::optional<std::vector<uint8_t>> packet;
    std::vector<Inputs> sent;
    // Reads the link itself instead of p.guest, to see the packets as sent. both_at(2) emptied it,
    // so what is left comes from publish(4).
    while ((packet = p.guest_link->receive(0))) {
        if (const std::optional<Message> message = decode(*packet)) {
            sent.push_back(std::get<Inputs>(*message));
        }
    }
    ASSERT_EQ(sent.size(), 2u);
    const Inputs& repeat = sent[1];
    EXPECT_EQ(repeat.first_tick, 2u);
    EXPECT_EQ(repeat.last_tick, 4u);
    // The key 0x04 of tick 1 is gone from the repeat, since that tick has been acknowledged.
    ASSERT_EQ(repeat.events.size(), 1u);
    EXPECT_EQ(repeat.events[0].a, 0x05);
}

TEST(Lockstep, AnAcknowledgementOfTicksNeverSentIsABadPacket)
{
    Pair p(1);
    p.host.publish(2);
    // An empty bundle for tick 0 is just what the host expects first, so the acknowledgement is
    // the one thing wrong with it.
    Inputs inputs{0, 0, {}};
    inputs.acknowledged = 9;   // the host has closed only ticks 0 to 2
    p.guest_link->send(encode(inputs));
    p.host.receive(0);
    EXPECT_EQ(p.host.fault_before(0), NetFault::BAD_PACKET);
}

}  // namespace
