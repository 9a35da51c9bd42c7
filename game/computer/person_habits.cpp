#include "game/computer/person_habits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int PERCENT = 100;
constexpr double TICKS_PER_SECOND = 18.2065;
// Pieces that fall a row in this many ticks or more leave time to think; faster ones hurry him,
// up to thinking in this share of his time, and typing in its square root.
constexpr int UNHURRIED_FALL_TICKS = 8;
constexpr double MOST_HURRY = 0.7;
constexpr int FASTEST_KEYS_PER_SECOND = 9;
// A harder placement takes longer to see: each turn it needs, each step past the second, a bomb
// to aim. A piece that goes straight down is seen quicker than the pace says.
constexpr double EASIEST_SHARE = 0.8;
constexpr double TURN_SHARE = 0.12;
constexpr double FAR_STEP_SHARE = 0.04;
constexpr int NEAR_STEPS = 2;
constexpr double BOMB_SHARE = 0.3;
// A tap: the key goes up after 60 to 150 ms or so.
constexpr int SHORT_HOLD_TICKS = 1;
constexpr int LONG_HOLD_PERCENT = 35;
// Now and then he misreads by two places rather than one.
constexpr int SECOND_MISREAD_PERCENT = 25;

}  // namespace

PersonHabits::PersonHabits(const Strength& strength, uint32_t seed) : strength_(strength), random_(seed) {}

bool PersonHabits::chance(int percent) { return std::uniform_int_distribution<int>(0, PERCENT - 1)(random_) < percent; }

double PersonHabits::skewed(double mean, double spread)
{
    const double median = mean / std::exp(spread * spread / 2);
    return std::lognormal_distribution<double>(std::log(median), spread)(random_);
}

PlayerPace PersonHabits::pace_at(int fall_ticks)
{
    const double hurry = std::clamp((fall_ticks + 1) / static_cast<double>(UNHURRIED_FALL_TICKS), MOST_HURRY, 1.0);
    PlayerPace pace = strength_.pace;
    pace.reaction_ticks = static_cast<int>(std::lround(pace.reaction_ticks * hurry));
    pace.keys_per_second =
        std::min(FASTEST_KEYS_PER_SECOND, static_cast<int>(std::lround(pace.keys_per_second / std::sqrt(hurry))));
    return pace;
}

double PersonHabits::first_key_ticks(const Plan& plan, bool bomb, const PlayerPace& pace)
{
    const int far_steps = std::max(0, std::abs(plan.shifts) - NEAR_STEPS);
    const double hardness =
        EASIEST_SHARE + TURN_SHARE * plan.rotations + FAR_STEP_SHARE * far_steps + (bomb ? BOMB_SHARE : 0);
    return skewed(pace.reaction_ticks * hardness, strength_.reaction_spread);
}

double PersonHabits::gap_ticks(const PlayerPace& pace)
{
    return skewed(TICKS_PER_SECOND / pace.keys_per_second, strength_.key_spread);
}

int PersonHabits::hold_ticks() { return SHORT_HOLD_TICKS + chance(LONG_HOLD_PERCENT); }

int PersonHabits::misread()
{
    if (!chance(strength_.misread_percent)) {
        return 0;
    }
    ++misreads_;
    return chance(SECOND_MISREAD_PERCENT) ? 2 : 1;
}

bool PersonHabits::overshoots()
{
    const bool over = chance(strength_.overshoot_percent);
    overshoots_ += over;
    return over;
}
