/*
 * Replays the recording of a rated match on a headless machine and accepts it only if the replay
 * agrees with the recording and with the ends both sides report. check_rated_match goes from the
 * cheap tests of size and length to a scratch directory holding the match's files, then to the
 * replay itself. While the program runs, RatedWatch gathers the levels, state hash, score and
 * names that are compared afterwards. The current directory and the options are shared by the
 * whole process: both are changed for the replay and put back after it.
 */
#include "server/check/rated_check.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/file_replace.h"
#include "game/computer/computer_seats.h"
#include "game/match/match_state.h"
#include "game/match/program_run.h"
#include "game/match/seats.h"
#include "game/options/options.h"
#include "game/replay/play_files.h"
#include "game/replay/play_options.h"
#include "game/replay/replay.h"
#include "game/replay/state_hash.h"
#include "game/rules/game_state.h"
#include "game/rules/player_record.h"
#include "platform/machine.h"
#include "platform/headless/headless_backend.h"
#include "platform/input/clock.h"
#include "platform/input/recorded_input.h"

namespace fs = std::filesystem;

namespace {

// Index into RECORDED_FILES: the levels come with the request, not from the server's data
// directory.
constexpr size_t LEVELS_FILE = 0;
// match_over copies RATED_NAME_BYTES out of this field, so the field must be at least that long.
static_assert(RATED_NAME_BYTES < sizeof(PlayerRecord::name));

// The replay's own check of every level end, and what the rated match came to.
class RatedWatch : public ReplayCheck {
public:
    // A recording without level ends (as a server would make one from the inputs it relayed) is
    // checked by the end both sides report alone.
    explicit RatedWatch(const Recording& recording)
        : ReplayCheck(recording), meets_levels_(!recording.checks.empty())
    {
    }

    // A run's recording holds every match since the program started; the one rated is the last,
    // and its end is counted from its own start.
    void match_begun() override
    {
        ReplayCheck::match_begun();
        // A run with a match of 3 levels and then one of 5 ends with end_.levels at 5, not 8.
        end_ = {};
        rated_ = false;
        over_ = false;
    }
    void level_ended(const GameState& gs, const MatchState& ms) override
    {
        if (meets_levels_) {
            ReplayCheck::level_ended(gs, ms);
        }
        // The match's records last until its end, past its last level.
        gs_ = &gs;
        ms_ = &ms;
        ++end_.levels;
        // Overwritten at each level end, so the hash that stays is the one of the match's last
        // level.
        end_.state_hash = game_state_hash(gs, ms);
    }
    void match_over() override
    {
        ReplayCheck::match_over();
        over_ = true;
        // The rule's own test of a rated match: SIGHT off, and a sitting that rates.
        rated_ = ms_ != nullptr && !ms_->sight_on && seats().rated;
        if (rated_) {
            end_.score = ms_->score;
            for (int player = 0; player < 2; ++player) {
                std::copy_n(reinterpret_cast<const uint8_t*>(gs_->players[player].name), RATED_NAME_BYTES,
                            result_.names[player].begin());
            }
            result_.score = ms_->score;
        }
    }

    // Borrowed from the running program and null until the run's first level end; a null ms_ in
    // match_over makes the match unrated.
    const GameState* gs_ = nullptr;
    const MatchState* ms_ = nullptr;
    ReportedEnd end_;
    RatedResult result_;
    bool rated_ = false;   // the last match that began was rated and is over
    bool over_ = false;

private:
    bool meets_levels_;
};

// Looks only at the last event and the last check, so both lists must be in time order. With no
// end_ns, a last event at 5 s and a last check at 6 s, it gives 6 s; an empty recording gives 0.
uint64_t last_moment_ns(const Recording& recording)
{
    uint64_t last = recording.end_ns.value_or(0);
    if (!recording.events.empty()) {
        last = std::max(last, recording.events.back().at_ns);
    }
    if (!recording.checks.empty()) {
        last = std::max(last, recording.checks.back().at_ns);
    }
    return last;
}

// A directory of its own, entered while it lasts, with the files the match was played with.
class Scratch {
public:
    Scratch() : back_(fs::current_path())
    {
        std::string pattern = (fs::temp_directory_path() / "pairfall-check-XXXXXX").string();
        // mkdtemp writes the name it made over the X's in pattern. If it fails, path_ stays empty,
        // which the caller tests before entering.
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~Scratch()
    {
        std::error_code error;
        // The directory is left before it is removed, and errors go into a code because a
        // destructor must not throw.
        fs::current_path(back_, error);
        if (!path_.empty()) {
            fs::remove_all(path_, error);
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path back_;
    fs::path path_;
};

std::string name_text(const std::array<uint8_t, RATED_NAME_BYTES>& name)
{
    const auto end = std::find(name.begin(), name.end(), uint8_t{0});
    return {name.begin(), end};
}

}  // namespace

CheckVerdict check_rated_match(const Recording& recording, std::span<const uint8_t> level_file,
                               const fs::path& data_dir, const std::array<ReportedEnd, 2>& reported,
                               const CheckLimits& limits)
{
    CheckVerdict verdict;
    if (recording.events.size() > limits.most_events) {
        verdict.reason = "the recording holds more inputs than a match has";
        return verdict;
    }
    const uint64_t last_ns = last_moment_ns(recording);
    // Whole ticks are compared: with a limit of 10, a last moment 10.9 ticks in still passes.
    if (last_ns / TICK_NS > limits.most_ticks) {
        verdict.reason = "the recording lasts longer than a match may";
        return verdict;
    }
    Options played;
    apply_play_options(recording.play_options, played);
    if (played.computer != ComputerSide::NONE) {
        verdict.reason = "a match against the computer is not rated here";
        return verdict;
    }

    Scratch scratch;
    std::error_code error;
    // The emptiness test comes first, so an empty path is never entered; the comma then makes the
    // error of current_path the condition.
    if (scratch.path().empty() || (fs::current_path(scratch.path(), error), error)) {
        verdict.reason = "no room to check the match";
        return verdict;
    }
    if (!replace_file(RECORDED_FILES[LEVELS_FILE], level_file.data(), level_file.size())) {
        verdict.reason = "no room to check the match";
        return verdict;
    }
    for (size_t i = 0; i < RECORDED_FILES.size(); ++i) {
        if (i == LEVELS_FILE || i == RATINGS_FILE) {
            continue;
        }
        // The current directory is the scratch one by now, so a relative data_dir would be looked
        // up in there.
        fs::copy_file(data_dir / RECORDED_FILES[i], RECORDED_FILES[i], error);
        if (error) {
            verdict.reason = std::string("the server has no ") + RECORDED_FILES[i];
            return verdict;
        }
    }
    for (size_t i = 0; i < RECORDED_FILES.size(); ++i) {
        // Other levels or data could make an honest replay diverge, so a differing stamp ends the
        // check before the program runs. The ratings file is neither copied nor compared.
        if (i != RATINGS_FILE && !(stamp_file(recorded_file_path(i).c_str()) == recording.files[i])) {
            verdict.reason = std::string(RECORDED_FILES[i]) + " is not the file the match was played with";
            return verdict;
        }
    }

    // Every way out from here on must seat the old options again.
    const Options before = options();
    sit_at_wells(played);
    int status = 0;
    {
        ReplayDirectory directory(recording);
        if (!directory.ready()) {
            sit_at_wells(before);
            verdict.reason = "no room to check the match";
            return verdict;
        }
        RecordedInput recorded(recording.events);
        auto watch = std::make_unique<RatedWatch>(recording);
        // Leaves room past the last recorded moment: if that falls in tick 100, the machine's end
        // tick is 102.
        const uint32_t end_tick = ticks_from_ns(last_ns) + 2;
        const std::unique_ptr<Backend> backend =
            headless_check_machine(recording.start.first_tick, recording.start.date, end_tick, recorded);
        boot_machine(*backend);
        const int ended_with = run_program();
        std::string line;
        status = watch->verdict(machine().input.now_ns(), ended_with, line);
        verdict.replayed = watch->end_;
        if (status != 0) {
            verdict.reason = "the replay differs from the recording: " + line;
        } else if (!watch->over_ || !watch->rated_) {
            // Either no match ended after the last one began, or it ended without meeting the rule
            // for rating.
            verdict.reason = "the recording ends with no rated match";
        } else {
            verdict.result = watch->result_;
        }
    }
    sit_at_wells(before);
    if (!verdict.reason.empty()) {
        return verdict;
    }
    for (int side = 0; side < 2; ++side) {
        // Levels, hash and score were gathered for this comparison. If both sides are wrong, the
        // reason names the left.
        if (!(reported[side] == verdict.replayed)) {
            verdict.reason = std::string(side == 0 ? "the left" : "the right") +
                             " side reports an end the replay does not reach";
            return verdict;
        }
    }
    if (name_text(verdict.result.names[0]).empty() || verdict.result.names[0] == verdict.result.names[1]) {
        verdict.reason = "the match has no two players";
        return verdict;
    }
    // Reached only past every test above; each earlier return carries a reason instead.
    verdict.agrees = true;
    return verdict;
}
