#pragma once
#include "game/simulated_player/piece_model.h"

// What makes a simulated player type and judge as a person does rather than as a clockwork: when
// his keys go down and how long he holds them, and the slips of his eye and hand. Without habits
// he presses a key the moment his pace allows and holds it a tick. Whoever gives him habits gives
// them a random source of their own, so that the same source plays the same game again.
class Habits {
public:
    virtual ~Habits() = default;
    // The pace he keeps for a piece that falls a row every fall_ticks + 1 ticks: a person hurries
    // when the pieces fall fast, and plans by the pace he keeps.
    virtual PlayerPace pace_at(int fall_ticks) = 0;
    // Ticks from a new piece on the screen to its first key, once he has chosen its plan: a
    // harder placement takes longer to see.
    virtual double first_key_ticks(const Plan& plan, bool bomb, const PlayerPace& pace) = 0;
    // Ticks from one key going down to the next.
    virtual double gap_ticks(const PlayerPace& pace) = 0;
    // Ticks a key stays down, one at least.
    virtual int hold_ticks() = 0;
    // For a new shape: 0 takes the place he judges best; n the n-th best of the places beside it
    // that look nearly as good, as an eye that misreads the well does (choose_plan).
    virtual int misread() = 0;
    // For a shape stepped sideways: whether his last step goes one too far, and he steps back.
    virtual bool overshoots() = 0;
};
