#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/ratings/rating_rule.h"
#include "game/replay/recording_file.h"
#include "rated_recording.h"
#include "server/check/rated_check.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string name_of(const std::array<uint8_t, RATED_NAME_BYTES>& name)
{
    return {name.begin(), std::find(name.begin(), name.end(), uint8_t{0})};
}

// An entry of ratings.dat: 13 name bytes, then the rating, big-endian, and three reserved fields.
constexpr size_t ENTRY_BYTES = 21;
std::string entry_name(const std::vector<uint8_t>& file, size_t entry)
{
    const auto name = file.begin() + static_cast<std::ptrdiff_t>(entry * ENTRY_BYTES);
    return {name, std::find(name, name + RATED_NAME_BYTES, uint8_t{0})};
}
int16_t entry_rating(const std::vector<uint8_t>& file, size_t entry)
{
    const size_t at = entry * ENTRY_BYTES + RATED_NAME_BYTES;
    return static_cast<int16_t>(file[at] << 8 | file[at + 1]);
}

const RatedRecording& rated_match() { return rated_recording(); }

class RatedCheckTest : public ::testing::Test {
protected:
    // The end the recording's own level ends give, with these scores.
    ReportedEnd end_with(std::array<int32_t, 2> score) const
    {
        const Recording& recording = rated_match().recording;
        return {static_cast<uint16_t>(recording.checks.size()), recording.checks.back().state_hash, score};
    }
    CheckVerdict check(const Recording& recording, const std::array<ReportedEnd, 2>& reported,
                       const CheckLimits& limits = {}) const
    {
        return check_rated_match(recording, rated_match().levels, PAIRFALL_DATA_DIR, reported, limits);
    }
    // The scores as the replay found them: asked with a report that cannot be right.
    std::array<int32_t, 2> replayed_scores() const
    {
        const CheckVerdict verdict = check(rated_match().recording, {});
        return verdict.replayed.score;
    }
};

// The replay gives the players and the scores; the rule on them moves both new players' ratings
// exactly as the rated match itself moved them in its rating file.
TEST_F(RatedCheckTest, AMatchBothSidesReportAlikeGivesTheResultTheGameItselfRated)
{
    const std::array<int32_t, 2> score = replayed_scores();
    const ReportedEnd end = end_with(score);
    EXPECT_EQ(end.levels, 16);
    const CheckVerdict verdict = check(rated_match().recording, {end, end});
    ASSERT_TRUE(verdict.agrees) << verdict.reason;
    EXPECT_EQ(name_of(verdict.result.names[0]), "ada");
    EXPECT_EQ(name_of(verdict.result.names[1]), "bob");
    EXPECT_EQ(verdict.result.score, score);
    EXPECT_NE(score[0], score[1]);

    const std::vector<uint8_t>& written = rated_match().written;
    ASSERT_EQ(written.size(), 2 * ENTRY_BYTES);
    const auto year = static_cast<int16_t>(rated_match().recording.start.date.year);
    const int16_t change = bounded_change(year, year, rating_change(year, year, score[0], score[1]));
    EXPECT_NE(change, 0);
    for (size_t i = 0; i < 2; ++i) {
        const std::string name = entry_name(written, i);
        const int16_t expected = static_cast<int16_t>(name == "ada" ? year - change : year + change);
        EXPECT_EQ(entry_rating(written, i), expected) << name;
    }
}

// A forged end from either side, or a recording whose inputs were changed, rates nothing.
TEST_F(RatedCheckTest, AnEndTheReplayDoesNotReachRatesNothing)
{
    const std::array<int32_t, 2> score = replayed_scores();
    const ReportedEnd good = end_with(score);
    ReportedEnd swapped = good;
    swapped.score = {score[1], score[0]};
    ReportedEnd fewer = good;
    fewer.levels = 15;
    ReportedEnd other_state = good;
    other_state.state_hash ^= 1;
    struct Case {
        std::array<ReportedEnd, 2> reported;
        const char* reason;
    };
    const Case cases[] = {
        {{good, swapped}, "the right side reports an end the replay does not reach"},
        {{swapped, good}, "the left side reports an end the replay does not reach"},
        {{fewer, fewer}, "the left side reports an end the replay does not reach"},
        {{good, other_state}, "the right side reports an end the replay does not reach"},
    };
    for (const Case& c : cases) {
        const CheckVerdict verdict = check(rated_match().recording, c.reported);
        EXPECT_FALSE(verdict.agrees);
        EXPECT_EQ(verdict.reason, c.reason);
    }

    // Every drop of the left player (s) from the middle of the match on made a move to the left
    // (a): the replay goes otherwise and says where.
    Recording forged = rated_match().recording;
    int changed = 0;
    for (size_t i = forged.events.size() / 2; i < forged.events.size(); ++i) {
        InputEvent& event = forged.events[i];
        if ((event.kind == InputKind::KEY_DOWN || event.kind == InputKind::KEY_UP) && event.a == 0x16) {
            event.a = 0x04;
            ++changed;
        }
    }
    ASSERT_GT(changed, 0);
    const CheckVerdict verdict = check(forged, {good, good});
    EXPECT_FALSE(verdict.agrees);
    EXPECT_EQ(verdict.reason.rfind("the replay differs from the recording: level ", 0), 0u) << verdict.reason;
}

// The inputs alone, as the relay sees them: no level end to meet, the ends both sides report the
// only check, and still a forged end or forged inputs rate nothing.
TEST_F(RatedCheckTest, ARecordingOfInputsAloneIsCheckedByTheEndsBothSidesReport)
{
    Recording inputs_only = rated_match().recording;
    inputs_only.checks.clear();
    const ReportedEnd good = end_with(replayed_scores());
    const CheckVerdict verdict = check(inputs_only, {good, good});
    ASSERT_TRUE(verdict.agrees) << verdict.reason;
    EXPECT_EQ(name_of(verdict.result.names[1]), "bob");

    ReportedEnd forged = good;
    forged.score[1] += 100;
    EXPECT_EQ(check(inputs_only, {good, forged}).reason, "the right side reports an end the replay does not reach");

    for (InputEvent& event : inputs_only.events) {
        if ((event.kind == InputKind::KEY_DOWN || event.kind == InputKind::KEY_UP) && event.a == 0x16) {
            event.a = 0x04;
        }
    }
    const CheckVerdict other_inputs = check(inputs_only, {good, good});
    EXPECT_FALSE(other_inputs.agrees);
    EXPECT_NE(other_inputs.replayed, good);
}

TEST_F(RatedCheckTest, WhatIsNoRatedMatchOrPastTheLimitsIsRefusedBeforeItIsPlayed)
{
    const ReportedEnd good = end_with(replayed_scores());
    CheckLimits few_ticks;
    few_ticks.most_ticks = 1000;
    EXPECT_EQ(check(rated_match().recording, {good, good}, few_ticks).reason,
              "the recording lasts longer than a match may");
    CheckLimits few_events;
    few_events.most_events = 10;
    EXPECT_EQ(check(rated_match().recording, {good, good}, few_events).reason,
              "the recording holds more inputs than a match has");

    std::vector<uint8_t> other_levels = rated_match().levels;
    other_levels[other_levels.size() / 2] ^= 0x40;
    EXPECT_EQ(check_rated_match(rated_match().recording, other_levels, PAIRFALL_DATA_DIR, {good, good}).reason,
              "level.dat is not the file the match was played with");

    // The kept recordings are unrated matches (SIGHT on): they verify and are still no result.
    const auto read = read_recording(contents(fs::path(REPLAYS_DIR) / "drops.pfr"));
    const Recording& unrated = std::get<Recording>(read);
    const ReportedEnd unrated_end{16, unrated.checks.back().state_hash, {}};
    EXPECT_EQ(check(unrated, {unrated_end, unrated_end}).reason, "the recording ends with no rated match");
}

// A run's recording holds every match since the program started: the last one is rated, with the
// level ends of that match alone.
TEST_F(RatedCheckTest, InARunOfTwoMatchesTheLastIsTheOneRated)
{
    const Recording& recording = rated_recording(true).recording;
    ASSERT_EQ(recording.checks.size(), 32u);
    const std::vector<uint8_t>& levels = rated_recording(true).levels;
    const CheckVerdict probe = check_rated_match(recording, levels, PAIRFALL_DATA_DIR, {});
    EXPECT_EQ(probe.replayed.levels, 16);
    const ReportedEnd end{16, recording.checks.back().state_hash, probe.replayed.score};
    const CheckVerdict verdict = check_rated_match(recording, levels, PAIRFALL_DATA_DIR, {end, end});
    ASSERT_TRUE(verdict.agrees) << verdict.reason;
    EXPECT_EQ(name_of(verdict.result.names[0]), "ada");
    EXPECT_EQ(name_of(verdict.result.names[1]), "bob");
    ASSERT_EQ(rated_recording(true).written.size(), 2 * ENTRY_BYTES);
}

TEST_F(RatedCheckTest, TheCheckLeavesTheCurrentDirectoryAsItWas)
{
    const fs::path before = fs::current_path();
    check(rated_match().recording, {});
    EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
