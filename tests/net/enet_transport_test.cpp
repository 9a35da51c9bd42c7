#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "free_port.h"
#include "half_open.h"

#include "game/net/enet_transport.h"

namespace {

constexpr uint32_t JOIN_MS = 2000;

// Either pointer can be null after a failure, so the tests assert the ones they need before using
// them.
struct Connected {
    std::unique_ptr<EnetTransport> host, guest;
};

// A host on a port of the system's choosing on 127.0.0.1, and a guest connected to it.
Connected connect_pair()
{
    std::string error;
    Connected c;
    c.host = EnetTransport::listen(0, "127.0.0.1", error);
    EXPECT_NE(c.host, nullptr) << error;
    if (c.host == nullptr) {
        return c;
    }
    const uint16_t port = c.host->port();
    // join waits for the host's answer, which comes only while accept is being called, so the two
    // cannot run one after the other on one thread. The thread writes c.guest and nothing else in
    // c.
    std::thread guest([&c, port] {
        std::string join_error;
        c.guest = EnetTransport::join("127.0.0.1", port, JOIN_MS, join_error);
    });
    bool accepted = false;
    for (int i = 0; i < 40 && !accepted; ++i) {
        accepted = c.host->accept(EnetTransport::WAIT_MS);
    }
    // Must come before c.guest is read or c is returned, as the thread holds a reference to c.
    guest.join();
    EXPECT_TRUE(accepted);
    EXPECT_NE(c.guest, nullptr);
    return c;
}

// The next packet on link, the other end kept going meanwhile as its program would.
std::optional<std::vector<uint8_t>> receive_within(Transport& link, Transport& other)
{
    // Gives up after 100 waits of 10 ms, about a second.
    for (int i = 0; i < 100; ++i) {
        if (auto packet = link.receive(10)) {
            return packet;
        }
        // What this returns is thrown away, so use the helper only while no packet for the other
        // end is expected.
        other.receive(0);
    }
    return std::nullopt;
}

TEST(EnetTransport, CarriesPacketsBothWaysWholeAndInOrder)
{
    Connected c = connect_pair();
    ASSERT_TRUE(c.host && c.guest);
    std::vector<uint8_t> large(100'000);
    for (size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<uint8_t>(i * 7);
    }
    // The pairs run (0, 1), (1, 2) up to (49, 50), so a lost, doubled or swapped packet shows at
    // its own index. The large one is sent last and must also arrive last.
    for (uint8_t i = 0; i < 50; ++i) {
        c.guest->send(std::vector<uint8_t>{i, uint8_t(i + 1)});
    }
    c.guest->send(large);
    for (uint8_t i = 0; i < 50; ++i) {
        const auto packet = receive_within(*c.host, *c.guest);
        ASSERT_TRUE(packet.has_value()) << int(i);
        EXPECT_EQ(*packet, (std::vector<uint8_t>{i, uint8_t(i + 1)}));
    }
    EXPECT_EQ(receive_within(*c.host, *c.guest), large) << "a packet larger than a datagram comes whole";
    c.host->send(std::vector<uint8_t>{9});
    EXPECT_EQ(receive_within(*c.guest, *c.host), (std::vector<uint8_t>{9}));
    EXPECT_EQ(c.host->state(), LinkState::OPEN);
}

// A new connection's spread is ENet's guess until its settling pings have been answered; then it
// is a measure (on loopback, next to nothing), on both sides.
TEST(EnetTransport, TheRoundTripSettlesWithinASecondOfTheConnection)
{
    Connected c = connect_pair();
    ASSERT_TRUE(c.host && c.guest);
    EXPECT_FALSE(c.host->round_trip_settled());
    for (int i = 0; i < 100 && !(c.host->round_trip_settled() && c.guest->round_trip_settled()); ++i) {
        c.host->receive(10);
        c.guest->receive(0);
    }
    EXPECT_TRUE(c.host->round_trip_settled());
    EXPECT_TRUE(c.guest->round_trip_settled());
    EXPECT_LE(c.host->round_trip_spread_ms(), 5u);
    EXPECT_LE(c.guest->round_trip_spread_ms(), 5u);
}

TEST(EnetTransport, ASideThatClosesIsSeenToLeaveAfterWhatItSent)
{
    Connected c = connect_pair();
    ASSERT_TRUE(c.host && c.guest);
    c.guest->send(std::vector<uint8_t>{1, 2, 3});
    // Closing runs on its own thread while the host keeps receiving, so both ends are served
    // during the goodbye.
    std::thread closing([&c] { c.guest->close(); });
    std::optional<std::vector<uint8_t>> packet;
    // The loop stops once the link is no longer open, so the packet has to be handed over before
    // the host reports that the guest left.
    for (int i = 0; i < 40 && c.host->state() == LinkState::OPEN; ++i) {
        if (auto got = c.host->receive(EnetTransport::WAIT_MS)) {
            packet = got;
        }
    }
    closing.join();
    EXPECT_EQ(packet, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(c.host->state(), LinkState::LEFT);
}

TEST(EnetTransport, ASideThatStopsAnsweringTimesOutWithinFiveSeconds)
{
    std::string error;
    std::unique_ptr<EnetTransport> host = EnetTransport::listen(0, "127.0.0.1", error);
    ASSERT_NE(host, nullptr) << error;
    // A guest in a process of its own that is gone without a word once it is in, as a killed one.
    const pid_t guest = fork();
    if (guest == 0) {
        std::unique_ptr<EnetTransport> joined = EnetTransport::join("127.0.0.1", host->port(), JOIN_MS, error);
        _exit(joined == nullptr ? 1 : 0);
    }
    bool accepted = false;
    for (int i = 0; i < 40 && !accepted; ++i) {
        accepted = host->accept(EnetTransport::WAIT_MS);
    }
    int status = 0;
    waitpid(guest, &status, 0);
    ASSERT_TRUE(accepted);
    ASSERT_EQ(status, 0);
    host->set_time_out_ms(3000);
    const auto start = std::chrono::steady_clock::now();
    while (host->state() == LinkState::OPEN && std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
        host->send(std::vector<uint8_t>{0});
        host->receive(EnetTransport::WAIT_MS);
    }
    EXPECT_EQ(host->state(), LinkState::TIMED_OUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(6500));
}

TEST(EnetTransport, AJoinWithNobodyThereOrAPortTakenSaysSo)
{
    std::string error;
    Connected c = connect_pair();
    ASSERT_TRUE(c.host);
    EXPECT_EQ(EnetTransport::listen(c.host->port(), "127.0.0.1", error), nullptr);
    EXPECT_NE(error.find("taken"), std::string::npos) << error;
    // The host takes one player: a second hears that it is busy.
    std::unique_ptr<EnetTransport> second = EnetTransport::join("127.0.0.1", c.host->port(), JOIN_MS, error);
    ASSERT_NE(second, nullptr) << error;
    for (int i = 0; i < 40 && second->state() == LinkState::OPEN; ++i) {
        second->receive(EnetTransport::WAIT_MS);
    }
    EXPECT_EQ(second->state(), LinkState::REFUSED);
    EXPECT_EQ(c.host->state(), LinkState::OPEN) << "the match goes on";
    EXPECT_EQ(EnetTransport::join("127.0.0.1", free_udp_port(), 500, error), nullptr);
    EXPECT_NE(error.find("no answer"), std::string::npos) << error;
    EXPECT_EQ(EnetTransport::join("no-such-host.invalid", 7450, 500, error), nullptr);
}

// A host farther away than one wait (here one that answers only after the guest's first wait
// has passed): the join that then succeeds leaves no error behind, or the caller would take
// the made connection for a failed one.
TEST(EnetTransport, AJoinAnsweredAfterItsFirstWaitSaysNoError)
{
    std::string error;
    std::unique_ptr<EnetTransport> host = EnetTransport::listen(0, "127.0.0.1", error);
    ASSERT_NE(host, nullptr) << error;
    int waits = 0;
    bool accepted = false;
    std::unique_ptr<EnetTransport> guest = EnetTransport::join(
        "127.0.0.1", host->port(), JOIN_MS,
        [&] {
            ++waits;
            accepted = accepted || host->accept(EnetTransport::WAIT_MS);
            return true;
        },
        error);
    ASSERT_NE(guest, nullptr) << error;
    EXPECT_GE(waits, 1) << "the first wait went unanswered";
    EXPECT_TRUE(error.empty()) << error;
}

TEST(EnetTransport, HalfOpenCallersGiveWayToAPlayerWithinSeconds)
{
    std::string error;
    std::unique_ptr<EnetTransport> host = EnetTransport::listen(0, "127.0.0.1", error);
    ASSERT_NE(host, nullptr) << error;
    // More than the host has slots, as a flood of spoofed datagrams would be.
    for (uint32_t id = 1; id <= 8; ++id) {
        send_half_open_connect(host->port(), id);
        host->accept(5);
    }
    std::unique_ptr<EnetTransport> guest;
    std::thread joining([&] { guest = EnetTransport::join("127.0.0.1", host->port(), 5000, error); });
    bool accepted = false;
    for (int i = 0; i < 100 && !accepted; ++i) {
        accepted = host->accept(EnetTransport::WAIT_MS);
    }
    joining.join();
    EXPECT_TRUE(accepted);
    EXPECT_NE(guest, nullptr) << error;
}

TEST(EnetTransport, RandomDatagramsToTheHostsPortAreRefusedAndAPlayerStillGetsIn)
{
    std::string error;
    std::unique_ptr<EnetTransport> host = EnetTransport::listen(0, "127.0.0.1", error);
    ASSERT_NE(host, nullptr) << error;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(host->port());
    // A fixed seed sends the same noise in each run, so a failure can be repeated.
    std::mt19937 random(21);
    for (int i = 0; i < 2000; ++i) {
        // Sizes run from 1 to 1400 bytes.
        std::vector<uint8_t> noise(1 + random() % 1400);
        for (uint8_t& byte : noise) {
            byte = static_cast<uint8_t>(random());
        }
        // Some look like an ENet header at least: a peer id, a time and a command.
        if (i % 3 == 0 && noise.size() > 4) {
            noise[0] = 0xFF;
            noise[1] = 0xFF;
        }
        sendto(fd, noise.data(), noise.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Lets the host work through what has arrived after every hundred datagrams, so that the
        // socket's buffer does not simply overflow and drop most of them.
        if (i % 100 == 0) {
            host->accept(0);
        }
    }
    close(fd);
    // Takes in the remaining noise before the real guest knocks.
    for (int i = 0; i < 5; ++i) {
        host->accept(10);
    }
    std::unique_ptr<EnetTransport> guest;
    std::thread joining([&] { guest = EnetTransport::join("127.0.0.1", host->port(), JOIN_MS, error); });
    bool accepted = false;
    for (int i = 0; i < 40 && !accepted; ++i) {
        accepted = host->accept(EnetTransport::WAIT_MS);
    }
    // The thread writes guest and error by reference, so it must end before they are read.
    joining.join();
    EXPECT_TRUE(accepted);
    EXPECT_NE(guest, nullptr);
}

}  // namespace
