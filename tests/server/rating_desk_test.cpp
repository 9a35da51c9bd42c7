/*
 * Puts match reports to a RatingDesk that runs the real checker program on the recorded rated
 * match, and looks at the answer, the store and the directory of disputed recordings. A test
 * usually takes the report from honest(), spoils one part of it and expects the reason for that
 * part. The tests of time limits put shell scripts in the checker's place. The last two go through
 * RatingWorker, where submit() returns a ticket at once, the wake descriptor turns readable when
 * an answer is ready, and take_done() collects it.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/ratings/rating_rule.h"
#include "rated_recording.h"
#include "server/rated/rating_worker.h"
#include "server/rating/rating_desk.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The added text is 23 bytes long, so "ada's" gives a secret of 28 bytes, within the 16 to 64 the
// desk accepts.
std::vector<uint8_t> secret_of(const char* text)
{
    const std::string bytes = std::string(text) + " and sixteen bytes more";
    return {bytes.begin(), bytes.end()};
}

std::string name_of(const std::array<uint8_t, RATED_NAME_BYTES>& name)
{
    // The name ends at its first zero byte, or fills the whole array if there is none.
    return {name.begin(), std::find(name.begin(), name.end(), uint8_t{0})};
}

// A desk on a fresh SQLite store with the real checker, the recorded rated match's report from
// both sides, and the end the replay reaches (from the checker, asked once).
class RatingDeskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        store_ = open_rating_store((dir_.path() / "ratings.sqlite").string(), error);
        ASSERT_NE(store_, nullptr) << error;
        // This desk is made with the default limits. A test that needs others changes limits_ and
        // then builds a desk of its own.
        desk_ = std::make_unique<RatingDesk>(*store_, PAIRFALL_CHECK, PAIRFALL_DATA_DIR, dir_.path() / "disputed", limits_);
        report_.recording = rated_recording().bytes;
        report_.levels = rated_recording().levels;
        // Left side first, then right. Their ends stay empty here and are filled in by honest().
        report_.sides = {SideReport{"192.0.2.1", secret_of("ada's"), {}}, SideReport{"198.51.100.7", secret_of("bob's"), {}}};
        report_.start_rating = 2027;
    }
    // Both sides' honest end: the recording's last level end, and the scores the checker finds.
    MatchReport honest()
    {
        // The checker replays the match for this, so it is asked on the first call and the scores
        // are kept for the rest of the test.
        if (!scores_) {
            scores_ = replayed_scores();
        }
        const Recording& recording = rated_recording().recording;
        const ReportedEnd end{static_cast<uint16_t>(recording.checks.size()), recording.checks.back().state_hash,
                              *scores_};
        // A copy is returned, so a test can spoil its report without touching the next one.
        MatchReport report = report_;
        report.sides[0].end = end;
        report.sides[1].end = end;
        return report;
    }
    std::array<int32_t, 2> replayed_scores();
    size_t kept() const
    {
        const fs::path kept = dir_.path() / "disputed";
        // The directory may not exist while nothing is disputed, and iterating over a missing one
        // would throw; that case counts as 0.
        return fs::exists(kept) ? static_cast<size_t>(std::distance(fs::directory_iterator(kept), fs::directory_iterator()))
                                : 0;
    }

    TempDir dir_;
    DeskLimits limits_;
    std::unique_ptr<RatingStore> store_;
    std::unique_ptr<RatingDesk> desk_;
    MatchReport report_;
    std::optional<std::array<int32_t, 2>> scores_;
};

// The scores the replay reaches, from pairfall-check itself asked with ends of no score (the check
// test shows they are the scores the game rated by).
std::array<int32_t, 2> RatingDeskTest::replayed_scores()
{
    // The paths are quoted for the shell. "request" and "verdict" are relative, so both the shell
    // and this process look for them in the current directory.
    const std::string command = std::string("'") + PAIRFALL_CHECK + "' '" + PAIRFALL_DATA_DIR + "' <request >verdict";
    // The empty ends cannot match the replay, but the verdict carries the replayed end even when
    // it does not agree.
    const std::vector<uint8_t> request = encode_check_request({report_.recording, report_.levels, {}});
    std::ofstream("request", std::ios::binary).write(reinterpret_cast<const char*>(request.data()),
                                                    static_cast<std::streamsize>(request.size()));
    // Status 0 is expected although the ends are wrong: the disagreement is told in the verdict,
    // not by the exit status.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in("verdict", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::optional<CheckVerdict> verdict = decode_check_verdict(bytes);
    EXPECT_TRUE(verdict.has_value());
    return verdict ? verdict->replayed.score : std::array<int32_t, 2>{};
}

TEST_F(RatingDeskTest, TwoSidesThatAgreeAreRatedByTheRuleAndTheListShowsBoth)
{
    // honest() has to come before scores_ is read below, because it is what fills it.
    const MatchReport report = honest();
    const DeskAnswer answer = desk_->rate(report, 0);
    ASSERT_TRUE(answer.rated) << answer.reason;
    EXPECT_EQ(name_of(answer.result.names[0]), "ada");
    EXPECT_EQ(name_of(answer.result.names[1]), "bob");
    const std::array<int32_t, 2> score = *scores_;
    // The change is added to the right player and taken from the left: a value of 10 would leave
    // ada at 2017 and bob at 2037. The list is then checked by name, so its order does not matter.
    const int16_t moved = bounded_change(2027, 2027, rating_change(2027, 2027, score[0], score[1]));
    ASSERT_NE(moved, 0);
    EXPECT_EQ(answer.change.after, (std::array<int16_t, 2>{static_cast<int16_t>(2027 - moved),
                                                           static_cast<int16_t>(2027 + moved)}));
    const std::vector<ListEntry> list = store_->list(60);
    ASSERT_EQ(list.size(), 2u);
    for (const ListEntry& entry : list) {
        EXPECT_EQ(entry.rating, name_of(entry.name) == "ada" ? 2027 - moved : 2027 + moved);
    }
    EXPECT_EQ(kept(), 0u);
}

TEST_F(RatingDeskTest, AForgedEndRatesNothingAndItsRecordingIsKept)
{
    MatchReport forged = honest();
    // Just the right side's scores change places, so the left still agrees with the replay and the
    // reason must name the right.
    std::swap(forged.sides[1].end.score[0], forged.sides[1].end.score[1]);
    const DeskAnswer answer = desk_->rate(forged, 0);
    EXPECT_FALSE(answer.rated);
    EXPECT_EQ(answer.reason, "the right side reports an end the replay does not reach");
    EXPECT_TRUE(store_->list(60).empty());
    // An ASSERT, because the iterator below is dereferenced and needs a file to be there.
    ASSERT_EQ(kept(), 1u);
    const fs::path file = fs::directory_iterator(dir_.path() / "disputed")->path();
    std::ifstream in(file, std::ios::binary);
    // The kept file is the reported recording byte for byte, with nothing added.
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              forged.recording);
    // The honest match after it is rated still.
    EXPECT_TRUE(desk_->rate(honest(), 0).rated);
}

TEST_F(RatingDeskTest, ANameIsRefusedToAnotherPlayersSecret)
{
    // This first match ties both names to their secrets.
    ASSERT_TRUE(desk_->rate(honest(), 0).rated);
    const std::vector<ListEntry> before = store_->list(60);
    MatchReport impostor = honest();
    // The replay still agrees and the new secret has a valid length, so the refusal can come from
    // the name alone.
    impostor.sides[1].secret = secret_of("not bob's");
    const DeskAnswer answer = desk_->rate(impostor, 0);
    EXPECT_FALSE(answer.rated);
    EXPECT_EQ(answer.reason, "the right player's name is another player's");
    // The left player's secret was right, yet neither rating has moved: a match counts for both or
    // for none.
    EXPECT_EQ(store_->list(60), before);
}

TEST_F(RatingDeskTest, AbsurdSecretsRecordingsAndRequestsAreRefusedWithAReason)
{
    struct Case {
        void (*spoil)(MatchReport&);
        const char* reason;
    };
    // 1 << 20 is the 1048576 in the second reason, and MAX_CHECKED_RECORDING + 1 is the smallest
    // size over the limit. The last two recordings are of an allowed size but cannot be read: one
    // is filler, the other is cut in half.
    const Case cases[] = {
        {[](MatchReport& r) { r.sides[0].secret.resize(3); }, "a secret of 3 bytes, not 16 to 64"},
        {[](MatchReport& r) { r.sides[1].secret.assign(1 << 20, 'x'); }, "a secret of 1048576 bytes, not 16 to 64"},
        {[](MatchReport& r) { r.recording.assign(MAX_CHECKED_RECORDING + 1, 0); }, "the match is larger than any match"},
        {[](MatchReport& r) { r.recording.assign(100, 0x41); }, "the recording is no good: "},
        {[](MatchReport& r) { r.recording.resize(r.recording.size() / 2); }, "the recording is no good: "},
    };
    for (const Case& c : cases) {
        MatchReport report = honest();
        c.spoil(report);
        const DeskAnswer answer = desk_->rate(report, 0);
        EXPECT_FALSE(answer.rated);
        // Only the start is compared, since the text after "no good: " depends on what the reader
        // found. A reason shorter than the expected start fails too.
        EXPECT_EQ(answer.reason.substr(0, std::string(c.reason).size()), c.reason);
    }
    EXPECT_TRUE(store_->list(60).empty());
}

TEST_F(RatingDeskTest, RatedMatchesFromOneAddressAreBoundedAndOthersGoOn)
{
    limits_.rated_burst = 3;
    limits_.rated_per_hour = 3;
    RatingDesk desk(*store_, PAIRFALL_CHECK, PAIRFALL_DATA_DIR, dir_.path() / "disputed", limits_);
    MatchReport bad = honest();
    bad.recording.assign(100, 0x41);   // refused by the checker, yet a check it took
    // Three checks use up the burst of 3 although none of them rated anything; the fourth report
    // is refused for its address and not for its recording.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(desk.rate(bad, 0).reason.rfind("the recording is no good", 0), 0u);
    }
    EXPECT_EQ(desk.rate(bad, 0).reason, "too many rated matches from this address: wait a while");
    MatchReport elsewhere = honest();
    // Both sides get new addresses, as the used-up ones belong to both sides of the bad report.
    elsewhere.sides[0].address = "203.0.113.5";
    elsewhere.sides[1].address = "203.0.113.6";
    EXPECT_TRUE(desk.rate(elsewhere, 0).rated);
    // An hour later the address has its matches again.
    EXPECT_TRUE(desk.rate(honest(), 3'600'000).rated);
}

TEST_F(RatingDeskTest, ACheckerThatDoesNotEndOrAnswersNonsenseIsStoppedAndRatesNothing)
{
    struct Case {
        const char* script;
        const char* reason;
    };
    // Two scripts never end, one asleep and one busy; the others end without a verdict, after
    // output that is none or with a failing status. With exec the sleep takes over the shell's
    // process, so stopping the checker stops the sleep itself.
    const Case cases[] = {
        {"#!/bin/sh\nexec sleep 30\n", "the check took too long"},
        {"#!/bin/sh\ncat >/dev/null; echo nonsense\n", "the checker gave no verdict"},
        {"#!/bin/sh\nexit 3\n", "the checker gave no verdict"},
        {"#!/bin/sh\nwhile :; do :; done\n", "the check took too long"},
    };
    limits_.check_ms = 500;
    for (const Case& c : cases) {
        const fs::path script = dir_.path() / "checker.sh";
        std::ofstream(script) << c.script;
        ::chmod(script.c_str(), 0755);
        RatingDesk desk(*store_, script, PAIRFALL_DATA_DIR, dir_.path() / "disputed", limits_);
        const auto start = std::chrono::steady_clock::now();
        const DeskAnswer answer = desk.rate(honest(), 0);
        EXPECT_FALSE(answer.rated);
        EXPECT_EQ(answer.reason, c.reason) << c.script;
        // Five seconds is far less than the 30 of the sleep, so passing means the script was
        // stopped. In the first case the time also includes the real checker's run inside
        // honest().
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.script;
    }
    EXPECT_TRUE(store_->list(60).empty());
}

// The relay's way to the desk: the worker answers as the desk does, and neither handing a match in
// nor taking answers ever waits for a check.
bool answer_comes(const RatingWorker& worker, int within_ms)
{
    // Polling takes nothing from the worker. A wait of 0 just asks whether an answer is there now;
    // a timeout or an error counts as no.
    pollfd ready{worker.wake_fd(), POLLIN, 0};
    return ::poll(&ready, 1, within_ms) == 1;
}

TEST_F(RatingDeskTest, TheWorkerRatesOffTheCallersThreadAndHandsBackTheListAfterTheMatch)
{
    RatingWorker worker(*desk_, *store_, [] { return uint64_t{0}; });
    const RatingWorker::Ticket honest_one = worker.submit(honest());
    MatchReport forged = honest();
    // One level fewer than the replay reaches: 15 instead of 16.
    forged.sides[0].end.levels -= 1;
    const RatingWorker::Ticket forged_one = worker.submit(forged);
    std::vector<RatingWorker::Done> done;
    // One wake may stand for one answer or for both, so the loop goes on until it has two or until
    // 30 seconds pass without one.
    while (done.size() < 2 && answer_comes(worker, 30'000)) {
        for (RatingWorker::Done& one : worker.take_done()) {
            done.push_back(std::move(one));
        }
    }
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].ticket, honest_one);
    ASSERT_TRUE(done[0].answer.rated) << done[0].answer.reason;
    ASSERT_EQ(done[0].list.size(), 2u);
    // The forged match changed nothing, so the list handed back after the first match still equals
    // the store's.
    EXPECT_EQ(done[0].list, store_->list(60));
    EXPECT_EQ(done[1].ticket, forged_one);
    EXPECT_FALSE(done[1].answer.rated);
    EXPECT_EQ(done[1].answer.reason, "the left side reports an end the replay does not reach");
    EXPECT_TRUE(done[1].list.empty());
    EXPECT_EQ(worker.pending(), 0u);
    EXPECT_EQ(store_->list(60).size(), 2u);
}

TEST_F(RatingDeskTest, TheWorkerNeverHoldsItsCallerAndRefusesPastItsQueue)
{
    const fs::path script = dir_.path() / "checker.sh";
    std::ofstream(script) << "#!/bin/sh\nexec sleep 30\n";
    ::chmod(script.c_str(), 0755);
    // Long enough for the steps below to finish before the first check times out. The slow replay
    // inside honest() does not count against it, as it runs before the first submit().
    limits_.check_ms = 800;
    RatingDesk desk(*store_, script, PAIRFALL_DATA_DIR, dir_.path() / "disputed", limits_);
    // The bound of 2 covers the match being checked as well as the one waiting, so the third is
    // refused even if the worker has already begun the first.
    RatingWorker worker(desk, *store_, [] { return uint64_t{0}; }, 2);
    const RatingWorker::Ticket first = worker.submit(honest());
    const RatingWorker::Ticket second = worker.submit(honest());
    // While both wait for a checker that never answers, the caller goes on: a third is refused at
    // once, and nothing of the first two is answered yet.
    const RatingWorker::Ticket third = worker.submit(honest());
    // With a wait of 0, the refusal has to be ready by the time submit() returns.
    ASSERT_TRUE(answer_comes(worker, 0));
    std::vector<RatingWorker::Done> done = worker.take_done();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].ticket, third);
    EXPECT_EQ(done[0].answer.reason, RatingWorker::BUSY);
    EXPECT_EQ(worker.pending(), 2u);
    // Taking the refusal has made the descriptor quiet again, so it will not wake the caller for
    // the two matches still pending.
    EXPECT_FALSE(answer_comes(worker, 0));
    done.clear();
    while (done.size() < 2 && answer_comes(worker, 10'000)) {
        for (RatingWorker::Done& one : worker.take_done()) {
            done.push_back(std::move(one));
        }
    }
    ASSERT_EQ(done.size(), 2u);
    // The two time out in the order they were handed in.
    EXPECT_EQ(done[0].ticket, first);
    EXPECT_EQ(done[1].ticket, second);
    for (const RatingWorker::Done& one : done) {
        EXPECT_EQ(one.answer.reason, "the check took too long");
    }
    EXPECT_TRUE(store_->list(60).empty());
}

}  // namespace
