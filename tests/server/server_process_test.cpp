/*
 * Runs the server as a separate process and talks to it over real sockets, so what is tested is
 * the whole program: arguments, both transports, exit status and error text. A test starts a
 * ServerProcess, checks that it listens, connects clients to its port and reads the server's
 * answers one message at a time. ENet and WebSocket clients stand behind the same RelayClient
 * interface, so the helpers that open, join and check a match work for either. Reads consume
 * messages, so a test has to take them in the order the server sends them to that client.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "game/net/relay_messages.h"
#include "next_relay_message.h"
#include "relay_clients.h"
#include "server_process.h"

namespace {

// Takes one message and gives it back only if it is a T. A message of another kind is used up as
// well and yields nullopt, just as a timeout does, so a caller cannot ask again for what it
// skipped.
template <typename T>
std::optional<T> next_as(RelayClient& client, int timeout_ms = 3000)
{
    std::vector<uint8_t> packet;
    const std::optional<RelayMessage> message = next_message(client, packet, timeout_ms);
    if (message && std::holds_alternative<T>(*message)) {
        return std::get<T>(*message);
    }
    return std::nullopt;
}

// Gives the code a guest needs to join, or 0 when no RelayOpened came. The failed EXPECT does not
// stop the test, which is why some callers also compare the result with 0.
uint64_t open_match(RelayClient& host)
{
    host.send(encode_relay(RelayOpen{}));
    const auto opened = next_as<RelayOpened>(host);
    EXPECT_TRUE(opened.has_value());
    return opened ? opened->code : 0;
}

// Only sends; the answer stays unread. The caller decides whether it expects RelayPaired or
// RelayRefused.
void send_join(RelayClient& guest, uint64_t code)
{
    RelayJoin join;
    join.code = code;
    guest.send(encode_relay(join));
}

// The packet of the match that came next, unwrapped.
std::vector<uint8_t> next_data(RelayClient& client)
{
    std::vector<uint8_t> packet;
    const std::optional<RelayMessage> message = next_message(client, packet, 5000);
    if (!message || !std::holds_alternative<RelayData>(*message)) {
        // A timeout or another kind of message gives an empty vector, so a comparison with a
        // non-empty packet fails without throwing.
        return {};
    }
    const auto& data = std::get<RelayData>(*message);
    return {data.packet.begin(), data.packet.end()};
}

using MakeClient = std::function<std::unique_ptr<RelayClient>(uint16_t port, const std::string& from)>;
// EXPECT and not ASSERT, because gtest's ASSERT returns without a value and so cannot stand in a
// function that returns one. A client that failed to connect is still handed back, with the test
// already marked as failed.
const MakeClient WINDOW = [](uint16_t port, const std::string& from) -> std::unique_ptr<RelayClient> {
    auto client = std::make_unique<EnetRelayClient>(port, from);
    EXPECT_TRUE(client->connected());
    return client;
};
const MakeClient PAGE = [](uint16_t port, const std::string& from) -> std::unique_ptr<RelayClient> {
    auto client = std::make_unique<WebSocketRelayClient>(port, from);
    EXPECT_TRUE(client->connected());
    return client;
};

// Owns both ends. Resetting one pointer is how a test makes that player leave while the other
// stays connected.
struct Match {
    std::unique_ptr<RelayClient> host, guest;
};
// The host has to open first, since the guest joins with the code that comes back. Both
// RelayPaired messages are read here, so the next thing either side reads belongs to the match
// itself.
Match paired(uint16_t port, const MakeClient& host_kind, const MakeClient& guest_kind, const std::string& guest_from = "127.0.0.1")
{
    Match match{host_kind(port, "127.0.0.1"), guest_kind(port, guest_from)};
    send_join(*match.guest, open_match(*match.host));
    EXPECT_TRUE(next_as<RelayPaired>(*match.host).has_value());
    EXPECT_TRUE(next_as<RelayPaired>(*match.guest).has_value());
    return match;
}

// Whether a match still carries its packets both ways.
bool still_plays(Match& match)
{
    // Counts over all calls in the test program, so that a packet left over from an earlier call
    // is not taken for a new one: the first call sends {4, 1, 1} and {5, 1, 2}, the second {4, 2,
    // 1} and {5, 2, 2}. It wraps after 256 calls.
    static uint8_t round = 0;
    ++round;
    const std::vector<uint8_t> out = {4, round, 1}, back = {5, round, 2};
    match.host->send(encode_relay_data(out));
    match.guest->send(encode_relay_data(back));
    return next_data(*match.guest) == out && next_data(*match.host) == back;
}

// Window with window, window with page, page with window, page with page: the same frames.
TEST(ServerProcess, EveryPairingOfWindowAndPageCarriesTheMatchWholeAndEndsTogether)
{
    ServerProcess server;
    ASSERT_TRUE(server.listening()) << server.errors();
    // The first of each pair hosts. All four matches run one after another on the same server, so
    // each also shows that the end of the one before did no harm.
    const std::pair<MakeClient, MakeClient> pairings[] = {{WINDOW, WINDOW}, {WINDOW, PAGE}, {PAGE, WINDOW}, {PAGE, PAGE}};
    for (const auto& [host_kind, guest_kind] : pairings) {
        Match match = paired(server.port(), host_kind, guest_kind);
        EXPECT_TRUE(still_plays(match));
        // The largest packet the match sends, a level file, comes over whole either way.
        std::vector<uint8_t> file(MAX_RELAYED_BYTES);
        // A fixed seed gives the same file in each run, so a failure can be repeated. Varied bytes
        // also show up a lost, doubled or reordered piece, which a file of equal bytes would hide.
        std::mt19937 random(7);
        for (uint8_t& byte : file) {
            byte = static_cast<uint8_t>(random());
        }
        match.host->send(encode_relay_data(file));
        EXPECT_EQ(next_data(*match.guest), file);
        match.guest->send(encode_relay_data(file));
        EXPECT_EQ(next_data(*match.host), file);
        // The host goes: the guest is told and closed.
        match.host.reset();
        // The order matters: the guest must first read the news and only then find its connection
        // closed. A close without the message fails here.
        const auto gone = next_as<RelayPeerGone>(*match.guest, 8000);
        EXPECT_TRUE(gone.has_value());
        EXPECT_TRUE(match.guest->closed_by_server(3000));
    }
    EXPECT_TRUE(server.running());
}

// Watchers through the real server, by ENet as the window watches and by WebSocket as the page
// will: each is sent the match's start and then its inputs, each with its side, exactly as the
// players sent them; the players are told how many watch; a watcher who sends into the match is
// refused alone and the match plays on.
TEST(ServerProcess, WatchersOfBothKindsGetTheMatchAsPlayedAndOneWhoSendsIsRefusedAlone)
{
    // The watchers below ask for a delay of 0 and expect to be granted exactly that, so the
    // server's lower bound is set to 0 as well.
    ServerProcess server({"--least-watch-delay", "0"});
    ASSERT_TRUE(server.listening()) << server.errors();
    // Built by hand and not with paired(), because the watchers need the code later and paired()
    // does not hand it out.
    Match match{WINDOW(server.port(), "127.0.0.1"), PAGE(server.port(), "127.0.0.1")};
    const uint64_t code = open_match(*match.host);
    send_join(*match.guest, code);
    ASSERT_TRUE(next_as<RelayPaired>(*match.host).has_value());
    ASSERT_TRUE(next_as<RelayPaired>(*match.guest).has_value());
    // Side and packet, in the order sent: side 0 is the host, side 1 the guest. All six are played
    // before a watcher connects, so the watchers can only get them from what the server kept.
    const std::vector<std::pair<uint8_t, std::vector<uint8_t>>> played = {
        {1, {1, 'g'}}, {0, {1, 'h'}}, {0, {3, 'f'}}, {0, {2, 's'}}, {0, {4, 0, 1}}, {1, {4, 0, 2}}};
    for (const auto& [side, packet] : played) {
        (side == 0 ? *match.host : *match.guest).send(encode_relay_data(packet));
        // Waiting for the other side to receive each packet fixes the order. The players use
        // separate connections, so without the wait the server could see packets of the two sides
        // in another order than the list.
        EXPECT_EQ(next_data(side == 0 ? *match.guest : *match.host), packet);
    }
    std::unique_ptr<RelayClient> watchers[] = {WINDOW(server.port(), "127.0.0.2"), PAGE(server.port(), "127.0.0.3")};
    for (auto& watcher : watchers) {
        RelayWatch watch;
        watch.code = code;
        watch.delay_s = 0;
        watcher->send(encode_relay(watch));
        const auto watching = next_as<RelayWatching>(*watcher);
        ASSERT_TRUE(watching.has_value());
        EXPECT_EQ(watching->delay_ms, 0u);
        for (const auto& [side, packet] : played) {
            std::vector<uint8_t> bytes;
            const std::optional<RelayMessage> message = next_message(*watcher, bytes);
            // ASSERT, because std::get on the next line throws if the message is missing or of
            // another kind.
            ASSERT_TRUE(message && std::holds_alternative<RelayWatched>(*message));
            const auto& watched = std::get<RelayWatched>(*message);
            EXPECT_EQ(watched.side, side);
            EXPECT_EQ(std::vector<uint8_t>(watched.packet.begin(), watched.packet.end()), packet);
        }
    }
    // The players hear of two watchers, beside what they play.
    bool told = false;
    // Reads raw packets and passes over all but a count of 2, such as a count of 1 sent after the
    // first watcher. With nothing arriving, 50 reads of 100 ms give up after about 5 s.
    for (int i = 0; i < 50 && !told; ++i) {
        const std::optional<std::vector<uint8_t>> got = match.host->receive(100);
        const std::optional<RelayMessage> message = got ? decode_relay(*got) : std::nullopt;
        told = message && std::holds_alternative<RelayWatchers>(*message) && std::get<RelayWatchers>(*message).count == 2;
    }
    EXPECT_TRUE(told);
    // Wrapped just as a player's packet is, so it is the sender's role as a watcher that gets it
    // refused.
    watchers[1]->send(encode_relay_data(std::vector<uint8_t>{4, 9, 9}));
    const auto refused = next_as<RelayRefused>(*watchers[1]);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->reason, RelayRefusal::WATCHER_SENT);
    EXPECT_TRUE(watchers[1]->closed_by_server(3000));
    // Also shows that {4, 9, 9} did not reach a player: it would be read in place of the packet
    // expected here.
    EXPECT_TRUE(still_plays(match));
    // What the players send on reaches the watcher who stayed.
    const std::vector<uint8_t> later = {6, 0};
    match.host->send(encode_relay_data(later));
    EXPECT_EQ(next_data(*match.guest), later);
    std::vector<uint8_t> bytes;
    std::optional<RelayMessage> message;
    // The watcher first gets the packets that still_plays sent, so the loop reads on until {6, 0}.
    // It also stops on a timeout or another kind of message, which the check after it turns into a
    // failure.
    do {
        message = next_message(*watchers[0], bytes);
    } while (message && std::holds_alternative<RelayWatched>(*message) &&
             std::vector<uint8_t>(std::get<RelayWatched>(*message).packet.begin(), std::get<RelayWatched>(*message).packet.end()) != later);
    EXPECT_TRUE(message && std::holds_alternative<RelayWatched>(*message));
    EXPECT_TRUE(server.running());
}

// Each of these is dropped alone; a match beside them plays on and the server goes on serving.
TEST(ServerProcess, MalformedFramesPacketsAndDatagramsAreDroppedAloneAndTheServerServesOn)
{
    ServerProcess server;
    ASSERT_TRUE(server.listening()) << server.errors();
    const uint16_t port = server.port();
    // Paired before the first bad input and kept to the end, with one player on each transport, so
    // harm done on either side shows.
    Match bystander = paired(port, WINDOW, PAGE);
    const std::vector<uint8_t> open = encode_relay(RelayOpen{});
    struct Case {
        const char* what;
        std::function<void(WebSocketRelayClient&)> send;
    };
    // The first four cases carry a valid RelayOpen, so only the framing can be the reason for the
    // drop. The opcodes are WebSocket's own: 0x0 continuation, 0x1 text, 0x2 binary.
    const Case frames[] = {
        {"a text frame", [&](WebSocketRelayClient& c) { c.send_frame(0x1, open); }},
        {"a reserved opcode", [&](WebSocketRelayClient& c) { c.send_frame(0x3, open); }},
        {"a continuation with nothing before it", [&](WebSocketRelayClient& c) { c.send_frame(0x0, open); }},
        {"a frame that claims 2^62 bytes", [&](WebSocketRelayClient& c) { c.send_frame(0x2, open, true, true, 1ull << 62); }},
        {"a message past its bound in pieces",
         [&](WebSocketRelayClient& c) {
             // One binary frame and 40 continuations, none marked as last, make 41 * 65536 =
             // 2,686,976 bytes of a message that never ends. The bound must therefore hold for the
             // sum of the pieces, not just for each frame or the finished message.
             const std::vector<uint8_t> piece(65536, 3);
             c.send_frame(0x2, piece, false);
             for (int i = 0; i < 40; ++i) {
                 c.send_frame(0x0, piece, false);
             }
         }},
        {"random bytes", [&](WebSocketRelayClient& c) {
             std::vector<uint8_t> noise(4096);
             std::mt19937 random(11);
             for (uint8_t& byte : noise) {
                 byte = static_cast<uint8_t>(random());
             }
             c.send_raw(noise);
         }},
        {"a relay message of nonsense", [&](WebSocketRelayClient& c) { c.send(std::vector<uint8_t>{0x42, 1, 2, 3}); }},
    };
    // A new client for each case, since the one before has been closed by the server. The name
    // goes into each message to tell which case failed.
    for (const Case& c : frames) {
        WebSocketRelayClient client(port);
        ASSERT_TRUE(client.connected()) << c.what;
        c.send(client);
        EXPECT_TRUE(client.closed_by_server(3000)) << c.what;
        EXPECT_TRUE(still_plays(bystander)) << c.what;
    }
    // Not even a WebSocket: garbage instead of the handshake, and a plain request, both closed
    // within the handshake's time (5 s).
    std::vector<int> sockets;
    // The length is given because the fourth byte is zero, where a string built from the bare
    // literal would end. The 18 bytes include the literal's closing zero.
    for (const std::string& bytes : {std::string("\x16\x03\x01\x00\xff garbage\r\n\r\n", 18),
                                     std::string("GET / HTTP/1.1\r\nHost: x\r\n\r\n")}) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Both connections are opened before either is waited for, so their handshake times run
        // side by side and not one after the other.
        sockets.push_back(fd);
    }
    for (const int fd : sockets) {
        char answer[512];
        // Longer than the 5 s the server allows, so recv returns 0 for a close by the server and
        // -1 if the 7 s pass without one.
        timeval wait{7, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ssize_t got = 0;
        // Discards whatever the server answers before closing; only how the stream ends counts.
        while ((got = recv(fd, answer, sizeof answer, 0)) > 0) {
        }
        EXPECT_EQ(got, 0) << "closed by the server";
        close(fd);
    }
    // Random datagrams at the UDP port, and nonsense over ENet.
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    std::mt19937 random(5);
    for (int i = 0; i < 3000; ++i) {
        uint8_t datagram[1500];
        // Sizes run from 0 to 1499, so empty datagrams are among them.
        const size_t size = random() % sizeof datagram;
        for (size_t b = 0; b < size; ++b) {
            datagram[b] = static_cast<uint8_t>(random());
        }
        sendto(udp, datagram, size, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    close(udp);
    // Connecting over ENet after the flood shows that the UDP port still takes new players. The
    // nonsense then travels inside a proper connection, so it is the message that is refused.
    EnetRelayClient window(port);
    ASSERT_TRUE(window.connected());
    window.send(std::vector<uint8_t>{0x03, 1, 2});
    EXPECT_TRUE(window.closed_by_server(3000));
    EXPECT_TRUE(still_plays(bystander));
    EXPECT_TRUE(server.running());
}

// A page that never reads while the other side sends as fast as it can: dropped once its queue
// is full, instead of the server's memory growing with it.
TEST(ServerProcess, AClientThatNeverReadsIsDroppedInsteadOfGrowingAQueue)
{
    ServerProcess server({"--max-rate", "1000000"});
    ASSERT_TRUE(server.listening()) << server.errors();
    Match match = paired(server.port(), PAGE, PAGE);
    const std::vector<uint8_t> chunk = encode_relay_data(std::vector<uint8_t>(65536, 9));
    bool told = false;
    // The guest reads nothing after the pairing. At most 2000 * 65536 = 131,072,000 bytes of
    // payload are sent, and the loop ends early once the host hears that the guest is gone.
    for (int i = 0; i < 2000 && !told; ++i) {
        match.host->send(chunk);
        // Looks for the news only at every 16th chunk and for 1 ms, so that the looking hardly
        // slows the sending.
        if (i % 16 == 0) {
            std::vector<uint8_t> packet;
            const auto message = next_message(*match.host, packet, 1);
            told = message && std::holds_alternative<RelayPeerGone>(*message);
        }
    }
    // The news may come after the last look in the loop, so it gets one longer wait.
    if (!told) {
        told = next_as<RelayPeerGone>(*match.host, 3000).has_value();
    }
    EXPECT_TRUE(told) << "the sender was told that the other side is gone";
    EXPECT_TRUE(server.running());
}

// Thousands of wrong codes from one address: after a few, none is looked at, the right one
// included; another address joins at once.
TEST(ServerProcess, ThousandsOfWrongCodesFromOneAddressCannotFindAMatch)
{
    ServerProcess server;
    ASSERT_TRUE(server.listening()) << server.errors();
    auto host = PAGE(server.port(), "127.0.0.1");
    const uint64_t code = open_match(*host);
    int wrong = 0, held_back = 0;
    // Each try is a new connection from the same address, so a count kept per connection would
    // never fill up. XOR with 1 to 1999 always changes the code and gives 1999 different wrong
    // ones; try 2000 sends the right one.
    for (uint64_t guess = 1; guess <= 2000; ++guess) {
        WebSocketRelayClient guesser(server.port(), "127.0.0.9");
        ASSERT_TRUE(guesser.connected());
        send_join(guesser, guess == 2000 ? code : code ^ guess);
        const auto refused = next_as<RelayRefused>(guesser);
        ASSERT_TRUE(refused.has_value());
        wrong += refused->reason == RelayRefusal::NO_SUCH_CODE;
        held_back += refused->reason == RelayRefusal::TOO_MANY_TRIES;
    }
    // 5 + 1995 = 2000, so each try is accounted for: the first five are looked up and the rest
    // held back, the right code among them.
    EXPECT_EQ(wrong, 5);
    EXPECT_EQ(held_back, 1995);
    auto guest = WINDOW(server.port(), "127.0.0.2");
    send_join(*guest, code);
    EXPECT_TRUE(next_as<RelayPaired>(*guest).has_value());
    EXPECT_TRUE(next_as<RelayPaired>(*host).has_value());
}

// The exit status tells the two kinds of failure apart: 1 when the port or certificate cannot be
// opened, 2 when the arguments do not fit together. Here stop() is used on servers that never came
// to listen, to get that status.
TEST(ServerProcess, ABadCommandLineOrATakenPortIsNamedInOneLine)
{
    ServerProcess first;
    ASSERT_TRUE(first.listening());
    ServerProcess second({"--port", std::to_string(first.port())});
    EXPECT_FALSE(second.listening());
    EXPECT_EQ(second.stop(), 1);
    EXPECT_EQ(second.errors(), "pairfall-server: UDP port " + std::to_string(first.port()) +
                                   " is taken or cannot be opened: Address already in use\n");
    ServerProcess half({"--certificate", "x.pem"});
    EXPECT_EQ(half.stop(), 2);
    EXPECT_EQ(half.errors(), "pairfall-server: --certificate and --key go together\n");
    ServerProcess missing({"--certificate", "/nonexistent/cert.pem", "--key", "/nonexistent/key.pem"});
    EXPECT_EQ(missing.stop(), 1);
    EXPECT_NE(missing.errors().find("cannot be opened with the certificate /nonexistent/cert.pem"), std::string::npos)
        << missing.errors();
}

// Ctrl-C at its terminal or systemd's stop ends it cleanly, with players of both kinds connected.
TEST(ServerProcess, SigintAndSigtermEndItWithStatusZero)
{
    for (const int signum : {SIGINT, SIGTERM}) {
        ServerProcess server;
        ASSERT_TRUE(server.listening()) << server.errors();
        const std::unique_ptr<RelayClient> window = WINDOW(server.port(), "127.0.0.1");
        const std::unique_ptr<RelayClient> page = PAGE(server.port(), "127.0.0.1");
        // Both clients hold an open match when the signal comes, so the server ends with work in
        // hand and not idle.
        EXPECT_NE(open_match(*window), 0u);
        EXPECT_NE(open_match(*page), 0u);
        EXPECT_EQ(server.stop(signum), 0) << "signal " << signum;
    }
}

// Processes that share the port serve it together, the page's TCP as the window's UDP; one that does
// not ask to share still finds the port taken, and sharing is no way around TLS's certificate.
TEST(ServerProcess, ProcessesThatShareThePortServeItTogetherAndOthersFindItTaken)
{
    ServerProcess first({"--share-port"});
    ASSERT_TRUE(first.listening()) << first.errors();
    ServerProcess second({"--port", std::to_string(first.port()), "--share-port"});
    ASSERT_TRUE(second.listening()) << second.errors();
    // Each client lands on one of the two, whichever the system chose, and is served there.
    std::vector<std::unique_ptr<RelayClient>> clients;
    // All twelve clients are connected before the first match is opened, so they are held at the
    // same time. Only opening is checked, not joining.
    for (int i = 0; i < 6; ++i) {
        clients.push_back(WINDOW(first.port(), "127.0.0.1"));
        clients.push_back(PAGE(first.port(), "127.0.0.1"));
    }
    for (const auto& client : clients) {
        EXPECT_NE(open_match(*client), 0u);
    }
    ServerProcess alone({"--port", std::to_string(first.port())});
    EXPECT_FALSE(alone.listening());
    EXPECT_EQ(alone.stop(), 1);
    EXPECT_NE(alone.errors().find("is taken or cannot be opened"), std::string::npos) << alone.errors();
    // Certificate and key are both given, so that the rule that they go together cannot be what
    // refuses this command line.
    ServerProcess secure({"--share-port", "--certificate", "c.pem", "--key", "k.pem"});
    EXPECT_EQ(secure.stop(), 2);
    EXPECT_NE(secure.errors().find("--share-port does not go with --certificate"), std::string::npos) << secure.errors();
    // Drops all clients first, so the checks below also show that neither process ends when its
    // players leave.
    clients.clear();
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(second.running());
}

// Rated play is the operator's choice: without --database the server writes nothing; with it, a
// store it cannot use or game data it lacks end the server at its start with one line.
class OwnDirectory {
public:
    OwnDirectory()
    {
        // mkdtemp replaces the six X in place, so it needs a writable string of its own. On
        // failure the path stays empty, which the test checks before using it.
        std::string pattern = ::testing::TempDir() + "server-XXXXXX";
        path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~OwnDirectory()
    {
        // The overload with an error code does not throw for a file system error, which would end
        // the program if it left a destructor.
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

TEST(ServerProcess, RatedPlayIsOnlyWhereTheDatabaseIsGivenAndAStoreItCannotUseEndsItWithOneLine)
{
    const OwnDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    const std::filesystem::path back = std::filesystem::current_path();
    // The servers started below inherit this directory, so a file written under a relative name
    // would land here and be seen.
    std::filesystem::current_path(dir.path());
    const std::string data = PAIRFALL_DATA_DIR;
    {
        ServerProcess plain;
        ASSERT_TRUE(plain.listening());
        // Stopped before the directory is looked at, so anything written on the way out would
        // count too.
        EXPECT_EQ(plain.stop(), 0);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
    {
        ServerProcess rated({"--database", (dir.path() / "ratings.sqlite").string(), "--game-data", data});
        ASSERT_TRUE(rated.listening()) << rated.errors();
        // Checked while the server runs: the database file is there once it listens, before any
        // rated match.
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "ratings.sqlite"));
        EXPECT_EQ(rated.stop(), 0);
    }
    struct Case {
        std::vector<std::string> arguments;
        int status;
        // The start of the expected output. The database case stops before the reason, whose
        // wording is left open; the other two hold the whole line with its newline.
        std::string line;
    };
    const Case cases[] = {
        {{"--database", "/nonexistent/dir/ratings.sqlite", "--game-data", data}, 1,
         "pairfall-server: cannot use the database: "},
        {{"--database", (dir.path() / "r.sqlite").string(), "--game-data", "/nonexistent"}, 1,
         "pairfall-server: Can't open file /nonexistent/prim.pic\n"},
        {{"--game-data", data}, 2, "pairfall-server: --game-data goes with --database\n"},
    };
    for (const Case& c : cases) {
        ServerProcess refused(c.arguments);
        EXPECT_FALSE(refused.listening());
        EXPECT_EQ(refused.stop(), c.status) << c.line;
        const std::string said = refused.errors();
        EXPECT_EQ(said.substr(0, c.line.size()), c.line);
        // With the beginning compared above, exactly one newline rules out a second line after the
        // expected one.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    // A start that fails on the game data leaves no database file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "r.sqlite"));
    // Leaves the directory before dir removes it at the end of the scope, and gives later tests
    // the working directory they started with.
    std::filesystem::current_path(back);
}

}  // namespace
