#pragma once
#include <cstdint>
#include <random>

#include "game/computer/strengths.h"
#include "game/simulated_player/habits.h"

// The computer's habits at a strength, drawn from a random source of its own (never the game's
// numbers, which draw the pieces): its keys go into the input stream and so into a recording, and
// the same seed plays the same game again.
class PersonHabits : public Habits {
public:
    PersonHabits(const Strength& strength, uint32_t seed);

    PlayerPace pace_at(int fall_ticks) override;
    double first_key_ticks(const Plan& plan, bool bomb, const PlayerPace& pace) override;
    double gap_ticks(const PlayerPace& pace) override;
    int hold_ticks() override;
    int misread() override;
    bool overshoots() override;

    int misreads() const { return misreads_; }
    int overshoots_made() const { return overshoots_; }

private:
    bool chance(int percent);
    // A log-normal draw whose mean is mean.
    double skewed(double mean, double spread);

    Strength strength_;
    std::mt19937 random_;
    int misreads_ = 0;
    int overshoots_ = 0;
};
