#include "game/replay/replay.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/data_file.h"
#include "game/match/match_state.h"
#include "game/match/program_run.h"
#include "game/comforts/saved_keys.h"
#include "game/replay/play_files.h"
#include "game/replay/state_hash.h"
#include "platform/input/clock.h"
#include "platform/input/recorded_input.h"

namespace fs = std::filesystem;

namespace {

void say(const std::string& line) { std::fprintf(stderr, "pairfall: %s\n", line.c_str()); }

std::optional<std::vector<uint8_t>> read_whole(const std::string& path, std::string& error)
{
    std::optional<std::vector<uint8_t>> bytes = read_data_file(path.c_str(), MAX_RECORDING_BYTES);
    if (!bytes) {
        const bool absent = errno == ENOENT || errno == ENOTDIR || errno == EISDIR || errno == EINVAL;
        error = errno == EFBIG ? "too large to be a recording" : absent ? "no such recording" : "cannot be read";
    }
    return bytes;
}

}  // namespace

std::optional<Recording> load_replay(const std::string& path, const std::string& name, bool force)
{
    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = read_whole(path, error);
    if (!bytes) {
        say(name + ": " + error);
        return std::nullopt;
    }
    std::variant<Recording, std::string> read = read_recording(*bytes);
    if (const std::string* wrong = std::get_if<std::string>(&read)) {
        say(name + ": " + *wrong);
        return std::nullopt;
    }
    Recording recording = std::move(std::get<Recording>(read));
    for (size_t i = 0; i < RECORDED_FILES.size(); ++i) {
        // The rating file the run began with is in the recording.
        if (i == RATINGS_FILE && (recording.ratings_copy || !recording.files[i].present)) {
            // Without a copy this is a run that found no rating file; ReplayDirectory then leaves
            // out one that is there now, so there is nothing to compare. A rating file that was
            // present but not kept is compared like the others.
            continue;
        }
        if (!force && !(stamp_file(recorded_file_path(i).c_str()) == recording.files[i])) {
            say(std::string(RECORDED_FILES[i]) + " is not the file " + name + " was recorded with (--force replays it anyway)");
            return std::nullopt;
        }
    }
    return recording;
}

ReplayDirectory::ReplayDirectory(const Recording& recording) : scratch_("replay")
{
    if (!scratch_.made()) {
        say("no room for a replay: " + scratch_.fault());
        return;
    }
    std::error_code error;
    for (size_t i = 0; i < RECORDED_FILES.size(); ++i) {
        const char* name = RECORDED_FILES[i];
        bool copied = true;
        if (i == RATINGS_FILE && recording.ratings_copy) {
            copied = scratch_.write(name, *recording.ratings_copy);
        } else if (const fs::path from = fs::absolute(recorded_file_path(i), error);
                   (i != RATINGS_FILE || recording.files[i].present) && fs::is_regular_file(from, error)) {
            copied = scratch_.copy_in(from, name);
        }
        if (!copied) {
            say(scratch_.fault());
            return;
        }
    }
    if (recording.keys_copy && !scratch_.write(KEYS_FILE, *recording.keys_copy)) {
        say(scratch_.fault());
        return;
    }
    ready_ = scratch_.enter();
    if (!ready_) {
        say(scratch_.fault());
    }
}

// Only a reference is kept, so the recording must outlive the check. The destructor clears the
// watch whoever set it, so two checks must not live at once.
ReplayCheck::ReplayCheck(const Recording& recording) : recording_(recording) { set_match_watch(this); }

ReplayCheck::~ReplayCheck() { set_match_watch(nullptr); }

void ReplayCheck::level_ended(const GameState& gs, const MatchState& ms)
{
    // Time, level and both hashes must all be equal, the time to the nanosecond. level_index
    // counts from 0 and the recording from 1. The size test comes first, so a level end beyond the
    // recorded ones counts as a difference and reads nothing past the end.
    const bool same = next_ < recording_.checks.size() &&
                      recording_.checks[next_] == LevelCheck{machine().input.now_ns(), static_cast<uint16_t>(ms.level_index + 1),
                                                             game_state_hash(gs, ms), screen_hash(machine())};
    if (!same) {
        // Set before the throw because verdict goes by it. next_ stays where it is and so names
        // the level that differed.
        differs_ = true;
        throw ProgramEnd{DIFFERS};
    }
    ++next_;
}

// Levels are counted from 1 in each match; a run of more than one match names the match too.
std::string ReplayCheck::level_name(size_t check) const
{
    const auto& checks = recording_.checks;
    size_t matches = 0;
    size_t match = 0;
    for (size_t i = 0; i < checks.size(); ++i) {
        // A number that does not rise begins a new match: levels 1, 2, 3, 1, 2 make two matches,
        // and check 4 is "level 2 of match 2".
        if (i == 0 || checks[i].level <= checks[i - 1].level) {
            ++matches;
        }
        if (i == check) {
            match = matches;
        }
    }
    // The replay got to a level end that the recording lacks, so the level is worked out from the
    // last one: after level 3 it is level 4, and with no checks at all level 1.
    if (check >= checks.size()) {
        const uint16_t level = checks.empty() ? 1 : static_cast<uint16_t>(checks.back().level + 1);
        return "level " + std::to_string(level) + " (after the recording's last level end)";
    }
    const std::string level = "level " + std::to_string(checks[check].level);
    return matches > 1 ? level + " of match " + std::to_string(match) : level;
}

// A recording without its end record was written before the run ended: the match's own copy as
// the match ended, or one that filled up. Its run goes on past the last event, and outside a match
// unless it filled up: a run that has ended there, or stands in a match, is not the recorded one.
int ReplayCheck::verdict(uint64_t end_ns, int status, std::string& line) const
{
    const std::vector<LevelCheck>& checks = recording_.checks;
    const bool filled = recording_.events.size() + checks.size() + 1 >= MAX_RECORDS;
    const bool run_on = end_ns >= replay_end_ns(recording_);
    if (differs_ || next_ < checks.size() || (!recording_.end_ns && in_match_ && !filled)) {
        line = level_name(next_) + " differs from the recording";
        return DIFFERS;
    }
    // A network match that a fault ended: the program went on alone from there, so its run goes
    // on past the mark, and nothing is known of it after.
    const bool stopped = recording_.end_ns && recording_.end_status == Recording::STOPPED_BY_FAULT;
    const bool same_end =
        recording_.end_ns && !stopped ? *recording_.end_ns == end_ns && recording_.end_status == status : run_on;
    if (!same_end) {
        line = "the run differs from the recording after its last level end";
        return DIFFERS;
    }
    line = "the recording verifies: " + std::to_string(checks.size()) + " level ends met";
    if (stopped) {
        char at[80];
        std::snprintf(at, sizeof at, "; a network fault ended the match %.1f s into the run, where it stops",
                      static_cast<double>(*recording_.end_ns) / 1e9);
        line += at;
    }
    return 0;
}

std::string ReplayCheck::stopped_line() const
{
    if (next_ < recording_.checks.size()) {
        return "replay stopped at " + level_name(next_);
    }
    return recording_.checks.empty() ? "replay stopped at level 1" : "replay stopped after its last level end";
}

namespace {

// The last moment the recording tells of.
uint64_t last_moment_ns(const Recording& recording)
{
    // An end may be absent, so the latest of all three is taken. Both lists are in time order,
    // which makes the last entry of each its latest; with nothing recorded the result is 0.
    uint64_t last = recording.end_ns.value_or(0);
    if (!recording.events.empty()) {
        last = std::max(last, recording.events.back().at_ns);
    }
    if (!recording.checks.empty()) {
        last = std::max(last, recording.checks.back().at_ns);
    }
    return last;
}

// The replay runs two ticks past the last moment, to the end of that tick.
constexpr uint32_t TICKS_PAST_THE_END = 2;

uint32_t last_replay_tick(const Recording& recording)
{
    return ticks_from_ns(last_moment_ns(recording)) + TICKS_PAST_THE_END;
}

}  // namespace

uint64_t replay_end_ns(const Recording& recording) { return (uint64_t{last_replay_tick(recording)} + 1) * TICK_NS; }

int verify_replay(const Recording& recording, const CheckMachine& check_machine, std::string& line)
{
    RecordedInput recorded(recording.events);
    ReplayCheck check(recording);
    const std::unique_ptr<Backend> backend =
        check_machine(recording.start.first_tick, recording.start.date, last_replay_tick(recording), recorded);
    boot_machine(*backend);
    const int status = run_program();
    return check.verdict(machine().input.now_ns(), status, line);
}
