/*
 * Takes a match through its levels and on to the end picture.
 */
#include "game/match/level_loop.h"

#include "game/match/level_end.h"
#include "game/match/level_start.h"
#include "game/match/match_state.h"
#include "game/match/match_watch.h"
#include "game/comforts/play_comforts.h"
#include "game/match/play_loop.h"

void play_levels(GameState& gs, MatchState& ms)
{
    ask_before_close(true);
    // end_level raises level_index, so the loop has no step of its own; a count of 0 goes straight
    // to end_match.
    for (ms.level_index = 0; ms.level_index < ms.level_count;) {
        start_level(gs, ms);
        play_level(gs, ms);
        note_level_ended(gs, ms);
        end_level(gs, ms);
    }
    ask_before_close(false);
    end_match(gs, ms);
}
