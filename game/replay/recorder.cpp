/*
 * Collects a run in one Recording that grows as input is delivered and levels end, and writes it
 * out at a match's end and at the program's. It hears of both through callbacks that the
 * constructor sets and the destructor removes. finish and stop put the end on a copy, so the
 * recording itself stays without one.
 */
#include "game/replay/recorder.h"

#include <cstdio>

#include "common/data_file.h"
#include "common/file_replace.h"
#include "game/match/match_state.h"
#include "game/comforts/saved_keys.h"
#include "game/replay/play_files.h"
#include "game/replay/state_hash.h"
#include "platform/machine.h"

Recorder::Recorder(std::string record_file, uint32_t play_options, std::string last_match_file)
    : record_file_(std::move(record_file)), last_match_file_(std::move(last_match_file))
{
    recording_.play_options = play_options;
    InputStream& input = machine().input;
    recording_.start = input.start();
    for (size_t i = 0; i < RECORDED_FILES.size(); ++i) {
        recording_.files[i] = stamp_file(recorded_file_path(i).c_str());
    }
    if (recording_.files[RATINGS_FILE].present) {
        recording_.ratings_copy = read_data_file(RECORDED_FILES[RATINGS_FILE], MAX_KEPT_FILE);
    } else {
        // Absent, and so it is again when replayed.
        recording_.ratings_copy.reset();
    }
    // The keys an earlier run saved, where the remember_keys option has the game read them.
    recording_.keys_copy = read_data_file(KEYS_FILE, MAX_KEPT_FILE);
    // The callback holds this object's address, so it must be taken down before the object goes.
    input.on_delivered = [this](const InputEvent& event) {
        if (room(1)) {
            recording_.events.push_back(event);
        }
    };
    set_match_watch(this);
}

Recorder::~Recorder()
{
    set_match_watch(nullptr);
    machine().input.on_delivered = nullptr;
}

// A run longer than a recording may hold is kept up to where it fills, without its end.
bool Recorder::room(size_t records)
{
    // Once set, full_ stays set, so no later record can follow a gap. The >= keeps one place free
    // for the end: the last record accepted brings the total to MAX_RECORDS - 1.
    full_ = full_ || recording_.events.size() + recording_.checks.size() + records >= MAX_RECORDS;
    return !full_;
}

void Recorder::level_ended(const GameState& gs, const MatchState& ms)
{
    if (room(1)) {
        recording_.checks.push_back({machine().input.now_ns(), static_cast<uint16_t>(ms.level_index + 1),
                                     game_state_hash(gs, ms), screen_hash(machine())});
    }
}

void Recorder::match_over()
{
    // Cleared so that write_all, on the way out, leaves this match's file as it is written here.
    in_match_ = false;
    write(last_match_file_, recording_);
}

void Recorder::finish(int status)
{
    Recording whole = recording_;
    if (!full_) {
        whole.end_ns = machine().input.now_ns();
        whole.end_status = static_cast<uint8_t>(status);
    }
    write_all(whole);
}

void Recorder::stop()
{
    Recording whole = recording_;
    if (!full_) {
        whole.end_ns = machine().input.now_ns();
        whole.end_status = Recording::STOPPED_BY_FAULT;
    }
    write_all(whole);
}

void Recorder::write_all(const Recording& whole) const
{
    // Only a match still under way is written here; match_over has already stored a finished one.
    if (in_match_) {
        write(last_match_file_, whole);
    }
    if (!record_file_.empty()) {
        write(record_file_, whole);
    }
}

void Recorder::write(const std::string& path, const Recording& recording) const
{
    const std::vector<uint8_t> bytes = write_recording(recording);
    // A failed write is only reported, so write_all still goes on to the other file.
    if (!replace_file(path.c_str(), bytes.data(), bytes.size())) {
        std::fprintf(stderr, "pairfall: could not write the recording %s\n", path.c_str());
    }
}
