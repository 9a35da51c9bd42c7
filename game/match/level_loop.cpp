#include "game/match/level_loop.h"

#include "game/match/level_end.h"
#include "game/match/level_start.h"
#include "game/match/match_state.h"
#include "game/match/play_loop.h"

void play_levels(GameState& gs, MatchState& ms)
{
    for (ms.level_index = 0; ms.level_index < ms.level_count;) {
        start_level(gs, ms);
        play_level(gs, ms);
        end_level(gs, ms);
    }
    end_match(gs, ms);
}
