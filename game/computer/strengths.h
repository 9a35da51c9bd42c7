#pragma once
#include <array>

#include "game/options/options.h"
#include "game/simulated_player/planner.h"
#include "game/simulated_player/player_pace.h"

// What makes one strength of the computer: how fast it types and sees a new piece, how far its
// planner looks, and how often it fumbles, by chance of its own. A fumbled piece loses one of its
// turns or steps on the way (it lands a column or a turn off); a wasted bomb goes down where it
// enters instead of where it was aimed.
struct Strength {
    PlayerPace pace;
    int lookahead_choices;       // places judged again with the next piece placed too; 1: none
    int fumble_percent;          // of the pieces
    int bomb_waste_percent;      // of the bombs
};

// 1 is a beginner: slow to see and to type, placing each piece on its own and often badly, letting
// half his bombs fall where they come. 5 is the planner at its best, typing as fast as a held key
// repeats (a PC keyboard repeats 10.9 times a second) and seeing a piece in a fifth of a second.
// Measured against each other by the level report (docs/strengths.md).
inline constexpr std::array<Strength, STRONGEST_STRENGTH> STRENGTHS = {{
    {{3, 12}, 1, 25, 50},
    {{4, 9}, 2, 15, 25},
    {{6, 7}, 4, 8, 10},
    {{8, 5}, 6, 3, 0},
    {{10, 4}, 10, 0, 0},
}};

constexpr const Strength& strength_of(int strength) { return STRENGTHS[static_cast<size_t>(strength - WEAKEST_STRENGTH)]; }

constexpr PlannerKnobs knobs_of(const Strength& strength)
{
    PlannerKnobs knobs;
    knobs.lookahead_choices = strength.lookahead_choices;
    return knobs;
}

static_assert([] {
    for (const Strength& strength : STRENGTHS) {
        // No faster than a held key repeats; the planner needs one place at least.
        if (strength.pace.keys_per_second > 10 || strength.lookahead_choices < 1) {
            return false;
        }
    }
    return true;
}());
