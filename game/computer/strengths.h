#pragma once
#include <array>

#include "game/options/options.h"
#include "game/simulated_player/planner.h"
#include "game/simulated_player/player_pace.h"

// What makes one strength of the computer: a person's faults, each at a rate of its own, drawn by
// a random source of the computer's. How fast it types and sees a new piece, and how evenly: the
// time to a piece's first key and between its keys are drawn around the pace's (a person's times
// are skewed, with a long tail: a log-normal spread), never quicker than a held key repeats. How
// far its planner looks, and how often its eye misreads the best place for one nearly as good
// beside it. How late it worries about a stack that rises: the weight it gives the stack's height
// beside the planner's own. How often its last step goes one too far and comes back, and how often
// it lets a bomb fall where it enters. No strength places a piece anywhere but where it judged,
// or next to it: the weaker lose by clearing slower, not by stacking at random.
struct Strength {
    PlayerPace pace;              // its mean keys a second and reaction, which it plans by
    double reaction_spread;       // of the log of its time to a piece's first key
    double key_spread;            // of the log of its time between keys
    int lookahead_choices;        // places judged again with the next piece placed too; 1: none
    int misread_percent;          // of the shapes
    int overshoot_percent;        // of the shapes stepped sideways
    int bomb_waste_percent;       // of the bombs
    double height_weight;         // per square of the stack's height (the planner's: -0.51)
};

// 1 is a beginner: slow to see a piece, placing each on its own, now and then a column off the best
// place, unworried by a stack until it is high, letting half its bombs fall where they come. 5 is
// the planner at its best, seeing a piece in a sixth of a second and typing about as fast as taps
// on a PC keyboard go (a held key repeats 10.9 times a second). Measured against each other and
// against a slow person by the strength report (docs/strengths.md).
inline constexpr std::array<Strength, STRONGEST_STRENGTH> STRENGTHS = {{
    {{4, 12}, 0.45, 0.40, 1, 18, 25, 50, -0.45},
    {{5, 9}, 0.40, 0.36, 2, 14, 18, 35, -0.48},
    {{6, 7}, 0.35, 0.33, 3, 11, 12, 20, -0.51},
    {{7, 5}, 0.30, 0.30, 4, 8, 8, 10, -0.51},
    {{8, 3}, 0.25, 0.28, 10, 0, 3, 0, -0.51},
}};

constexpr const Strength& strength_of(int strength) { return STRENGTHS[static_cast<size_t>(strength - WEAKEST_STRENGTH)]; }

// Every strength keeps its stack free of towers as a person does.
inline constexpr double CLIFF_WEIGHT = -0.3;

constexpr PlannerKnobs knobs_of(const Strength& strength)
{
    PlannerKnobs knobs;
    knobs.lookahead_choices = strength.lookahead_choices;
    knobs.height_weight = strength.height_weight;
    knobs.cliff_weight = CLIFF_WEIGHT;
    return knobs;
}

static_assert([] {
    for (const Strength& strength : STRENGTHS) {
        // No faster on average than taps a tick or two apart; the planner needs one place at least.
        if (strength.pace.keys_per_second > 9 || strength.lookahead_choices < 1 || strength.reaction_spread < 0 ||
            strength.key_spread < 0) {
            return false;
        }
    }
    return true;
}());
