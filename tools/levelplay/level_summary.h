#pragma once
#include <array>
#include <string>
#include <vector>

#include "tools/levelplay/level_match.h"

// What many plays of one level come to.
struct LevelSummary {
    int plays = 0;
    std::vector<int> win_pieces;        // of every play someone won by clearing his well, ascending
    std::vector<int> win_ticks;         // the ticks those plays took, ascending
    int topped_out = 0;                 // plays that ended with a player left without room
    int undecided = 0;                  // plays that ran out of time
    std::string shortest_win;           // the pieces of the shortest win
    std::vector<int> square_plays;      // per bonus square of the level: the plays it was set off in
    std::array<int, BONUS_KIND_COUNT> kind_fires{};   // bonuses set off, the lottery's included

    // The pieces to win below which the given percentage of the wins lie; 0 without wins.
    int win_percentile(int percent) const;
    // The median of the wins' lengths in seconds; 0 without wins.
    double median_win_seconds() const;
};

// Level level_index of the files played from the seeds first_seed, first_seed + 1, ... in turn;
// level is its record, for its bonus squares.
LevelSummary summarise_level(const LevelFiles& files, int level_index, const LevelBytes& level, int first_seed,
                             int plays);
