#pragma once
#include <string>

#include "game/match/match_watch.h"
#include "game/net/relay_messages.h"
#include "platform/machine.h"

class RelayTransport;

// A rated match through the relay server (--online --rated, --join +CODE --rated), rated by the
// server on its list.
//
// Both machines leave the lockstep at one point of the program, the end of the rated match (its
// end picture passed and the match's own ratings moved), so that both recordings end there alike
// and verify. What the server answers comes at some moment of real time, after that point: it is
// shown outside the recorded run, on both machines the same bytes in the game's own rating list
// screen, or the one line that says why the server rated nothing.
struct RatedMatchOver : ProgramEnd {
    RatedEnd end;
};

// The match watch of a rated online run: the recorder is told all as before, and the end of a rated
// match ends the run with what it came to (its level ends, the state's hash at the last, the
// scores). Set while it lasts.
class RatedOnlineWatch : public MatchWatch {
public:
    explicit RatedOnlineWatch(MatchWatch& recorder);
    ~RatedOnlineWatch() override;
    RatedOnlineWatch(const RatedOnlineWatch&) = delete;
    RatedOnlineWatch& operator=(const RatedOnlineWatch&) = delete;

    void match_begun() override;
    void level_ended(const GameState& gs, const MatchState& ms) override;
    void match_over() override;

private:
    MatchWatch& recorder_;
    const MatchState* ms_ = nullptr;
    RatedEnd end_;
};

// After the rated match: this side's end and secret (secret.dat at secret_file, made at the first
// rated match) to the server, its answer awaited (Esc gives up) and shown. The line it showed when
// nothing was rated, or empty once the server's list was shown.
std::string report_rated_match(RelayTransport& relay, RatedEnd end, const std::string& secret_file);

// How long the answer is awaited: the server waits a minute for the other side's report, then
// checks within seconds.
inline constexpr uint32_t RATED_ANSWER_WAIT_MS = 75'000;
