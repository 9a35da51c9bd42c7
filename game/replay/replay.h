#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/scratch_directory.h"
#include "game/match/match_watch.h"
#include "game/replay/recording_file.h"
#include "platform/input/input_stream.h"
#include "platform/machine.h"

// A recording to play back, read and checked against the play directory: one line on standard
// error and nothing back when the file is no good recording or (unless forced) the play directory's
// files are not those it was made with. The file is named as the user named it.
std::optional<Recording> load_replay(const std::string& path, const std::string& name, bool force);

// A replay plays in a directory of its own, a copy of the play directory's files as the recording
// found them, so that whatever the replayed program writes (the ratings, the printer's output)
// never reaches the play directory. Made and entered on construction, left and removed on
// destruction.
class ReplayDirectory {
public:
    explicit ReplayDirectory(const Recording& recording);
    ReplayDirectory(const ReplayDirectory&) = delete;
    ReplayDirectory& operator=(const ReplayDirectory&) = delete;
    bool ready() const { return ready_; }

private:
    ScratchDirectory scratch_;
    bool ready_ = false;
};

// The moment a replay's run is over: a little after its recording's end, or after its last
// event or level end where it has no end, so that a run that goes otherwise ends all the same.
uint64_t replay_end_ns(const Recording& recording);

// Meets every level end of the replay with the recording's: the first that differs (or that the
// recording does not have) ends the replay.
class ReplayCheck : public MatchWatch {
public:
    static constexpr int DIFFERS = 1;
    explicit ReplayCheck(const Recording& recording);
    ~ReplayCheck() override;
    ReplayCheck(const ReplayCheck&) = delete;
    ReplayCheck& operator=(const ReplayCheck&) = delete;

    void match_begun() override { in_match_ = true; }
    void level_ended(const GameState& gs, const MatchState& ms) override;
    void match_over() override { in_match_ = false; }

    // After the replay, which ended at end_ns with this status: 0 when every level and the end met
    // the recording's, else DIFFERS with one line that names the first level that differed.
    int verdict(uint64_t end_ns, int status, std::string& line) const;
    // The replay stopped by the user before its end: where it was.
    std::string stopped_line() const;

private:
    std::string level_name(size_t check) const;

    const Recording& recording_;
    size_t next_ = 0;
    bool differs_ = false;
    bool in_match_ = false;
};

// What a check runs on: a machine whose clock nothing holds back, with a mouse, fed from input
// alone, whose BIOS clock starts at first_tick on date and which ends the program at the first
// poll past end_tick. The program makes it (the headless machine), so that this room names no
// backend.
using CheckMachine =
    std::function<std::unique_ptr<Backend>(uint32_t first_tick, Date date, uint32_t end_tick, InputSource& input)>;

// The recording replayed on the check machine, as fast as it goes, every level end checked:
// ReplayCheck's verdict and its line.
int verify_replay(const Recording& recording, const CheckMachine& check_machine, std::string& line);
