#pragma once

// How fast a simulated player presses keys, and how long he takes to see a new piece. A good player
// keeps up about seven presses a second (a tap every 0.14 s, a brisk typing pace; the keyboard's
// own auto-repeat is faster, but a held key overshoots) and needs about a third of a second to take
// in a new piece, the next one having been on show in the box.
struct PlayerPace {
    int keys_per_second = 7;
    int reaction_ticks = 6;   // from a new piece to its first key; the timer gives 18.2 ticks a second
};

// The key budget counts tenths of a tick: a key costs a second's worth of them.
inline constexpr int KEY_COST = 182;
constexpr int budget_per_tick(const PlayerPace& pace) { return 10 * pace.keys_per_second; }
// A new piece: the budget reaches one key reaction_ticks after it entered.
constexpr int reaction_budget(const PlayerPace& pace)
{
    return KEY_COST - pace.reaction_ticks * budget_per_tick(pace);
}
// Each tick adds its share before the keys of that tick are pressed. One key at most is saved up:
// a player who waits does not then press a burst.
constexpr int next_budget(int budget, const PlayerPace& pace)
{
    return budget + budget_per_tick(pace) < KEY_COST ? budget + budget_per_tick(pace) : KEY_COST;
}
