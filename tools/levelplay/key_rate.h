#pragma once

// How fast a simulated player presses keys. A good player keeps up about seven presses a second
// (a tap every 0.14 s, a brisk typing pace; the keyboard's own auto-repeat is faster, but a held key
// overshoots) and needs about a third of a second to take in a new piece, the next one having been
// on show in the box. The budget counts tenths of a tick: the timer gives 18.2 ticks a second.
inline constexpr int KEYS_PER_SECOND = 7;
inline constexpr int KEY_COST = 182;                        // a second's worth of ticks, in tenths
inline constexpr int BUDGET_PER_TICK = 10 * KEYS_PER_SECOND;
// One key at most is saved up: a player who waits does not then press a burst.
inline constexpr int MOST_BUDGET = KEY_COST;
// A new piece: the first key comes a reaction time after it entered.
inline constexpr int REACTION_BUDGET = -KEY_COST;
static_assert((KEY_COST - REACTION_BUDGET + BUDGET_PER_TICK - 1) / BUDGET_PER_TICK == 6, "the first key six ticks on, 0.33 s");

// Each tick adds its share before the keys of that tick are pressed.
constexpr int next_budget(int budget)
{
    return budget + BUDGET_PER_TICK < MOST_BUDGET ? budget + BUDGET_PER_TICK : MOST_BUDGET;
}
