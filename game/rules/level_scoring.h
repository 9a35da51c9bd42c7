#pragma once
#include <array>

// The points of a level's end, indexed by how the level ended (the match's outcome: the left
// player topped out, the right one, the left one cleared his well, the right one). A player who
// tops out gives his opponent a point for every square left in his own well; one who clears his
// well earns three for every square in his opponent's.
struct LevelScoring {
    int counted_well;
    int scoring_player;
    int points_per_square;
};
inline constexpr std::array<LevelScoring, 4> LEVEL_SCORING = {{
    {0, 1, 1},
    {1, 0, 1},
    {1, 0, 3},
    {0, 1, 3},
}};
