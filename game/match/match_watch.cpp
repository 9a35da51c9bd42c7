/*
 * Passes the stages of a match to one watcher, if set, and keeps which player types.
 */
#include "game/match/match_watch.h"

namespace {

MatchWatch* watcher = nullptr;
int typing = 0;

}  // namespace

void set_match_watch(MatchWatch* watch) { watcher = watch; }

void note_match_begun()
{
    if (watcher != nullptr) {
        watcher->match_begun();
    }
}

void note_level_ended(const GameState& gs, const MatchState& ms)
{
    if (watcher != nullptr) {
        watcher->level_ended(gs, ms);
    }
}

void note_match_over()
{
    if (watcher != nullptr) {
        watcher->match_over();
    }
}

int typing_player() { return typing; }
// typing is 1 while the object lives; its end sets 0, whatever the value was before.
RightPlayerTypes::RightPlayerTypes() { typing = 1; }
RightPlayerTypes::~RightPlayerTypes() { typing = 0; }
