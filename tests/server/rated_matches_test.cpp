/*
 * Plays both sides of relayed matches over in-memory links and a hand-moved clock, to see what
 * becomes of the ends the players report. A report enters through the relay's received(), is
 * paired by RatedMatches, goes through RatingWorker and RatingDesk to a small shell script, and
 * comes back as an answer packet on the links during a later tick. The script replays nothing: it
 * returns the verdict file, so a test has to call verdict() before the second report goes in. The
 * last two tests use a relay that was given no RatedMatches, and expect refusals.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "game/net/relay_messages.h"
#include "server/check/relayed_run.h"
#include "server/rated/rated_matches.h"
#include "server/store/list_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Takes the place of a connection: it keeps what the relay sends and notes a close, without acting
// on either. The queue and round-trip figures are constant, so nothing the relay decides by them
// changes during a test.
struct KeptLink : RelayLink {
    std::vector<std::vector<uint8_t>> sent;
    bool closed = false;
    // The bytes are copied because a span owns nothing and the relay may reuse its buffer after
    // the call.
    void send(std::span<const uint8_t> packet, bool) override { sent.emplace_back(packet.begin(), packet.end()); }
    void close() override { closed = true; }
    size_t queued_bytes() const override { return 0; }
    std::optional<uint32_t> round_trip_ms() const override { return 20; }
    uint32_t round_trip_spread_ms() const override { return 0; }
    // The rated answers among what was sent.
    std::vector<RatedAnswer> answers() const
    {
        // The link also holds the relay's other messages, such as RelayOpened, so the packets are
        // picked out by their first byte.
        std::vector<RatedAnswer> found;
        for (const std::vector<uint8_t>& packet : sent) {
            if (!packet.empty() && packet[0] == RATED_ANSWER_TYPE) {
                const std::optional<RatedAnswer> answer = decode_rated_answer(packet);
                EXPECT_TRUE(answer.has_value());
                // A packet with the right type that cannot be decoded fails the test but still
                // counts, as an empty answer, so the sizes the tests compare stay true to what was
                // sent.
                found.push_back(answer.value_or(RatedAnswer{}));
            }
        }
        return found;
    }
};

// 32 equal bytes, so 'h' and 'g' give two different secrets of a length the desk accepts (16 to
// 64).
std::vector<uint8_t> secret_of(char c) { return std::vector<uint8_t>(32, static_cast<uint8_t>(c)); }

// The relay with rated matches on a fake clock, its checker a stand-in that keeps the request it
// got and answers the verdict the test chose.
class RatedMatchesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each object is built on the one before: store, desk, worker, RatedMatches, and last the
        // relay is told of them.
        std::string error;
        store_ = open_rating_store((dir_.path() / "ratings.sqlite").string(), error);
        ASSERT_NE(store_, nullptr) << error;
        const fs::path checker = dir_.path() / "checker.sh";
        // The script first saves its whole standard input as "request" and then prints "verdict".
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before it is made executable and run.
        std::ofstream(checker) << "#!/bin/sh\ncat >'" << (dir_.path() / "request").string() << "'\ncat '"
                               << (dir_.path() / "verdict").string() << "'\n";
        ::chmod(checker.c_str(), 0755);
        desk_ = std::make_unique<RatingDesk>(*store_, checker, PAIRFALL_DATA_DIR, dir_.path() / "disputed");
        // The worker's clock stands at 0; the relay's time is now_ms_, which the tests move
        // themselves.
        worker_ = std::make_unique<RatingWorker>(*desk_, *store_, [] { return uint64_t{0}; });
        // 30,000 ms is how long one side's report waits for the other's; the looks counted in the
        // refusal test depend on it.
        rated_ = std::make_unique<RatedMatches>(*worker_, 30'000);
        // Without this call the relay takes a report for a bad message, as the last test shows.
        relay_.take_rated_reports(rated_.get());
    }
    void verdict(const CheckVerdict& verdict)
    {
        // Opening the file truncates it, so a later verdict replaces the earlier one, and the
        // temporary stream has written everything out when the statement ends.
        const std::vector<uint8_t> bytes = encode_check_verdict(verdict);
        std::ofstream(dir_.path() / "verdict", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    RelayServer::ClientId connect(KeptLink& link, const char* address)
    {
        // A connection the relay turns down becomes id 0.
        return relay_.connected(link, address, now_ms_).value_or(0);
    }
    // Both players paired, and a few packets of the match passed between them.
    void pair()
    {
        // The host has to open first, since the guest can join only with the code in the host's
        // RelayOpened, the first packet on its link. A failed ASSERT here leaves pair() alone; the
        // calling test runs on.
        host_ = connect(host_link_, "192.0.2.1");
        relay_.received(host_, encode_relay(RelayOpen{}), true, now_ms_);
        const std::optional<RelayMessage> opened = decode_relay(host_link_.sent.at(0));
        ASSERT_TRUE(opened && std::holds_alternative<RelayOpened>(*opened));
        guest_ = connect(guest_link_, "198.51.100.7");
        RelayJoin join;
        join.code = std::get<RelayOpened>(*opened).code;
        relay_.received(guest_, encode_relay(join), true, now_ms_);
        for (const std::vector<uint8_t>& body : packets_) {
            // The first byte of a body names its sender: {2, 20} goes out from the guest, the two
            // bodies starting with 1 from the host.
            relay_.received(body[0] == 1 ? host_ : guest_, encode_relay_data(body), true, now_ms_);
        }
    }
    void report(RelayServer::ClientId who, const RatedEnd& end)
    {
        relay_.received(who, encode_rated_end(end), true, now_ms_);
    }
    // The relay's looks, on the test's clock and on real time for the worker, until both links
    // have an answer or ten seconds are gone.
    void look_until_answered(size_t answers = 1)
    {
        // The deadline is on real time because the checker is a real process. The fake clock gains
        // 100 ms for every 5 ms slept, so it cannot measure that wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((host_link_.answers().size() < answers || guest_link_.answers().size() < answers) &&
               std::chrono::steady_clock::now() < deadline) {
            now_ms_ += 100;
            // The worker's finished answers reach the links in a tick, so without these calls the
            // loop would run to its deadline.
            relay_.tick(now_ms_);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The order of the members from here to relay_ matters: destruction runs backwards, so the
    // relay goes before rated_, the worker before the desk and the store, and the directory last.
    TempDir dir_;
    std::unique_ptr<RatingStore> store_;
    std::unique_ptr<RatingDesk> desk_;
    std::unique_ptr<RatingWorker> worker_;
    std::unique_ptr<RatedMatches> rated_;
    RelayServer relay_;
    uint64_t now_ms_ = 1'000'000;
    KeptLink host_link_, guest_link_;
    RelayServer::ClientId host_ = 0, guest_ = 0;
    const std::vector<std::vector<uint8_t>> packets_ = {{1, 10, 11}, {2, 20}, {1, 12}};
    // Levels, state hash, the two scores and the secret. Both sides report the same end and differ
    // in the secret alone.
    const RatedEnd host_end_{16, 77, {1200, 800}, secret_of('h')};
    const RatedEnd guest_end_{16, 77, {1200, 800}, secret_of('g')};
};

TEST_F(RatedMatchesTest, BothReportsGoToTheCheckWithTheRelaysRecordAndBothPlayersGetTheSameList)
{
    // The script hands this verdict back whatever the reports say, which lets the two sides report
    // different ends below and still be rated.
    CheckVerdict agrees;
    agrees.agrees = true;
    agrees.replayed = {16, 77, {1200, 800}};
    agrees.result.names[0] = {'a', 'd', 'a'};
    agrees.result.names[1] = {'b', 'o', 'b'};
    agrees.result.score = {1200, 800};
    verdict(agrees);
    pair();
    // The guest first, and of another end, so that each is seen in its place.
    report(guest_, RatedEnd{15, 78, {1201, 801}, secret_of('g')});
    // The second side's report completes the pair and sets the check going.
    report(host_, host_end_);
    look_until_answered();
    ASSERT_EQ(host_link_.answers().size(), 1u);
    EXPECT_EQ(host_link_.answers(), guest_link_.answers());
    const RatedAnswer answer = host_link_.answers()[0];
    ASSERT_TRUE(answer.rated) << answer.reason;
    // The list sent to the players is compared with the store after the match, so it has to hold
    // the new ratings already.
    EXPECT_EQ(answer.list, list_file_of(store_->list(999)));
    EXPECT_EQ(store_->list(999).size(), 2u);

    // The checker was asked with the match as the relay carried it, each side's end in its place.
    std::ifstream in(dir_.path() / "request", std::ios::binary);
    // The script writes the request before it prints its verdict, so once an answer has come this
    // file is complete.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::optional<CheckRequest> request = decode_check_request(bytes);
    ASSERT_TRUE(request.has_value());
    // Index 0 is the host and 1 the guest, although the guest reported first.
    EXPECT_EQ(request->reported[0], (ReportedEnd{16, 77, {1200, 800}}));
    EXPECT_EQ(request->reported[1], (ReportedEnd{15, 78, {1201, 801}}));
    ASSERT_TRUE(is_relayed_match(request->recording));
    const auto watched = relayed_as_watched(request->recording);
    ASSERT_TRUE(watched.has_value());
    // The watched form has one message before the packets and one after them: 3 packets make 5
    // messages, and packet i is at i + 1.
    ASSERT_EQ(watched->size(), packets_.size() + 2);
    for (size_t i = 0; i < packets_.size(); ++i) {
        const std::optional<RelayMessage> message = decode_relay((*watched)[i + 1]);
        ASSERT_TRUE(message && std::holds_alternative<RelayWatched>(*message));
        const RelayWatched& packet = std::get<RelayWatched>(*message);
        EXPECT_EQ(packet.side, packets_[i][0] == 1 ? 0 : 1);
        EXPECT_EQ(std::vector<uint8_t>(packet.packet.begin(), packet.packet.end()), packets_[i]);
    }
}

TEST_F(RatedMatchesTest, ARefusalReachesBothAndASecondReportOrOneAloneIsAnsweredWithoutACheck)
{
    CheckVerdict refused;
    refused.reason = "the right side reports an end the replay does not reach";
    verdict(refused);
    pair();
    report(host_, host_end_);
    report(host_, host_end_);
    report(guest_, guest_end_);
    // The host already has its AGAIN answer, so this wait ends with the guest's first one. The
    // host's second must have come in the same look for the size below to be 2.
    look_until_answered(1);
    const std::vector<RatedAnswer> host = host_link_.answers();
    ASSERT_EQ(host.size(), 2u);
    EXPECT_EQ(host[0].reason, RatedMatches::AGAIN);
    EXPECT_EQ(host[1].reason, refused.reason);
    // The guest reported once, so it gets the refusal and no AGAIN.
    EXPECT_EQ(guest_link_.answers(), std::vector<RatedAnswer>{host[1]});
    EXPECT_TRUE(store_->list(999).empty());

    // A match whose other side never reports: told so once the relay has waited.
    KeptLink alone_link, other_link;
    // A second match on the same relay, from new addresses, in which just one side will report.
    const RelayServer::ClientId alone = connect(alone_link, "203.0.113.5");
    relay_.received(alone, encode_relay(RelayOpen{}), true, now_ms_);
    const std::optional<RelayMessage> opened = decode_relay(alone_link.sent.at(0));
    ASSERT_TRUE(opened && std::holds_alternative<RelayOpened>(*opened));
    const RelayServer::ClientId other = connect(other_link, "203.0.113.6");
    RelayJoin join;
    join.code = std::get<RelayOpened>(*opened).code;
    relay_.received(other, encode_relay(join), true, now_ms_);
    relay_.received(alone, encode_rated_end(host_end_), true, now_ms_);
    // Both answer the relay's pings while they wait, as the game does.
    const auto look = [&] {
        now_ms_ += 100;
        relay_.tick(now_ms_);
        for (const RelayServer::ClientId id : {alone, other}) {
            relay_.received(id, encode_relay(RelayPong{static_cast<uint32_t>(now_ms_)}), true, now_ms_);
        }
    };
    // 299 looks of 100 ms make 29,900 ms, still short of the 30,000 the relay waits; the 300th
    // look reaches the limit exactly and brings the answer.
    for (int looks = 0; looks < 299; ++looks) {
        look();
    }
    EXPECT_TRUE(alone_link.answers().empty());
    look();
    ASSERT_EQ(alone_link.answers().size(), 1u);
    EXPECT_EQ(alone_link.answers()[0].reason, RatedMatches::ALONE);
    // The side that never reported is told nothing.
    EXPECT_TRUE(other_link.answers().empty());
}

// A player who asks for a rated match of a server that rates nothing is told so at once, whether
// he opens or joins, before anything is played.
TEST(RatedMatches, ARatedOpenOrJoinOfAServerWithoutARatingListIsRefusedAtOnce)
{
    // take_rated_reports() is not called on this relay, and that is what makes it a server without
    // a rating list.
    RelayServer relay;
    KeptLink opener_link, joiner_link, plain_link;
    const RelayServer::ClientId opener = relay.connected(opener_link, "192.0.2.1", 0).value_or(0);
    RelayOpen open;
    open.rated = true;
    relay.received(opener, encode_relay(open), true, 0);
    // One packet in all: the refusal comes instead of a RelayOpened, not after it.
    ASSERT_EQ(opener_link.sent.size(), 1u);
    const std::optional<RelayMessage> refused = decode_relay(opener_link.sent[0]);
    ASSERT_TRUE(refused && std::holds_alternative<RelayRefused>(*refused));
    EXPECT_EQ(std::get<RelayRefused>(*refused).reason, RelayRefusal::NO_RATING_LIST);
    EXPECT_TRUE(opener_link.closed);

    // The join of a plain match's code, with --rated: refused, and the match still waits.
    const RelayServer::ClientId plain = relay.connected(plain_link, "192.0.2.1", 0).value_or(0);
    relay.received(plain, encode_relay(RelayOpen{}), true, 0);
    const std::optional<RelayMessage> opened = decode_relay(plain_link.sent.at(0));
    ASSERT_TRUE(opened && std::holds_alternative<RelayOpened>(*opened));
    const RelayServer::ClientId joiner = relay.connected(joiner_link, "198.51.100.7", 0).value_or(0);
    RelayJoin join;
    join.code = std::get<RelayOpened>(*opened).code;
    join.rated = true;
    relay.received(joiner, encode_relay(join), true, 0);
    const std::optional<RelayMessage> told = decode_relay(joiner_link.sent.at(0));
    ASSERT_TRUE(told && std::holds_alternative<RelayRefused>(*told));
    EXPECT_EQ(std::get<RelayRefused>(*told).reason, RelayRefusal::NO_RATING_LIST);
    EXPECT_FALSE(plain_link.closed);
    // The one waiting match is the plain one: the refused open left none behind, and the refused
    // join did not use up the code.
    EXPECT_EQ(relay.waiting_matches(), 1u);
}

TEST(RatedMatches, AReportIsNoMessageOfAServerWithoutARatingList)
{
    RelayServer relay;
    KeptLink host_link, guest_link;
    const RelayServer::ClientId host = relay.connected(host_link, "192.0.2.1", 0).value_or(0);
    relay.received(host, encode_relay(RelayOpen{}), true, 0);
    const std::optional<RelayMessage> opened = decode_relay(host_link.sent.at(0));
    ASSERT_TRUE(opened && std::holds_alternative<RelayOpened>(*opened));
    const RelayServer::ClientId guest = relay.connected(guest_link, "198.51.100.7", 0).value_or(0);
    RelayJoin join;
    join.code = std::get<RelayOpened>(*opened).code;
    relay.received(guest, encode_relay(join), true, 0);
    // The match is properly paired by now, so it is the report itself that gets the host refused
    // and its link closed.
    relay.received(host, encode_rated_end({1, 2, {3, 4}, secret_of('h')}), true, 0);
    EXPECT_TRUE(host_link.closed);
    // The last packet is read, since the RelayOpened from before is still at the front.
    const std::optional<RelayMessage> last = decode_relay(host_link.sent.back());
    ASSERT_TRUE(last && std::holds_alternative<RelayRefused>(*last));
    EXPECT_EQ(std::get<RelayRefused>(*last).reason, RelayRefusal::BAD_MESSAGE);
}

}  // namespace
