/*
 * Plays one level from a run of consecutive seeds and adds the results up. Pieces and ticks are
 * gathered for wins only, while outcomes and bonus counts take in all plays. The lists are sorted
 * at the end, because the percentile and median methods pick their figure by position.
 */
#include "tools/levelplay/level_summary.h"

#include <algorithm>

#include "game/match/match_state.h"
#include "platform/input/clock.h"

int LevelSummary::win_percentile(int percent) const
{
    if (win_pieces.empty()) {
        return 0;
    }
    // The position is rounded down: with 4 wins, 50 percent gives 3 * 50 / 100 = 1, the second
    // smallest.
    return win_pieces[(win_pieces.size() - 1) * percent / 100];
}

double LevelSummary::median_win_seconds() const
{
    return win_ticks.empty() ? 0 : win_ticks[(win_ticks.size() - 1) / 2] * static_cast<double>(TICK_NS) / 1e9;
}

LevelSummary summarise_level(const LevelFiles& files, int level_index, const LevelBytes& level, int first_seed,
                             int plays)
{
    LevelSummary summary;
    summary.plays = plays;
    summary.square_plays.assign(level_bonus_squares(level).size(), 0);
    for (int seed = first_seed; seed < first_seed + plays; ++seed) {
        const LevelPlay play = play_level_once(files, level_index, static_cast<uint16_t>(seed));
        if (play.winner_pieces > 0) {
            summary.win_pieces.push_back(play.winner_pieces);
            summary.win_ticks.push_back(play.ticks);
            // Strictly shorter, so of equally short wins the one from the lowest seed stays.
            if (summary.shortest_win.empty() || play.winner_shapes.size() < summary.shortest_win.size()) {
                summary.shortest_win = play.winner_shapes;
            }
        }
        summary.topped_out += play.outcome == OUTCOME_LEFT_TOPPED_OUT || play.outcome == OUTCOME_RIGHT_TOPPED_OUT;
        summary.undecided += play.outcome == OUTCOME_NONE;
        for (size_t square = 0; square < play.square_fires.size(); ++square) {
            // Adds one at most per play, however often the square was set off.
            summary.square_plays[square] += play.square_fires[square] > 0;
        }
        for (int kind = 0; kind < BONUS_KIND_COUNT; ++kind) {
            summary.kind_fires[kind] += play.kind_fires[kind];
        }
    }
    // Each list is sorted by itself, so equal positions no longer belong to the same play.
    std::sort(summary.win_pieces.begin(), summary.win_pieces.end());
    std::sort(summary.win_ticks.begin(), summary.win_ticks.end());
    return summary;
}
