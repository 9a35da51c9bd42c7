#pragma once
#include <string>

#include "game/match/match_watch.h"
#include "game/replay/recording_file.h"

// Keeps everything the program receives from its start, and at every level end the hashes of the
// game's state and of the screen. Each match's recording (the run from its start to the match's
// end) is kept as last-match.pfr in the play directory (or as last_match_file) as the match ends, and
// on the way out when the program ends inside a match; with a file named, the whole run goes there as
// the program ends.
// Files are written whole or not at all.
class Recorder : public MatchWatch {
public:
    static constexpr const char* LAST_MATCH_FILE = "last-match.pfr";

    // Starts with the machine booted: stamps the play directory's files and listens to the input.
    Recorder(std::string record_file, uint32_t play_options, std::string last_match_file = LAST_MATCH_FILE);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The program ends with this status: the recordings are written.
    void finish(int status);
    // The run leaves what is recorded here without ending (a network match a fault ended): the
    // recordings are written with an end that says so, and verify up to this point.
    void stop();

    void match_begun() override { in_match_ = true; }
    void level_ended(const GameState& gs, const MatchState& ms) override;
    void match_over() override;

private:
    bool room(size_t records);
    void write(const std::string& path, const Recording& recording) const;
    void write_all(const Recording& whole) const;

    std::string record_file_;
    std::string last_match_file_;
    Recording recording_;
    bool in_match_ = false;
    bool full_ = false;
};
