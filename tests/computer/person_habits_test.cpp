// The computer's habits: drawn from its own seeded source, skewed with a long tail around its pace,
// slower for a harder placement, hurried by fast pieces, slipping as often as its strength says.
#include "game/computer/person_habits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int DRAWS = 4000;
// Clock ticks in a second: divided by keys per second it gives ticks per key, so 2 keys a second
// are a gap of about 9.1 ticks.
constexpr double TICKS_PER_SECOND = 18.2065;
// A row every ten ticks: time to think. A row every two: a hurry.
constexpr int SLOW_FALL_TICKS = 9;
constexpr int FAST_FALL_TICKS = 1;

// Takes the habits by reference: each call draws on from where the last one stopped, so a second
// batch from the same object differs from its first.
std::vector<double> gaps(PersonHabits& habits, const PlayerPace& pace)
{
    std::vector<double> drawn;
    for (int i = 0; i < DRAWS; ++i) {
        drawn.push_back(habits.gap_ticks(pace));
    }
    return drawn;
}

// Needs at least one value, since an empty list would give 0 / 0, which is NaN.
double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (const double value : values) {
        sum += value;
    }
    return sum / static_cast<double>(values.size());
}

// Takes a copy because nth_element reorders it. For 4000 values it returns the one at index 2000,
// the upper of the two in the middle.
double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + std::ssize(values) / 2, values.end());
    return values[values.size() / 2];
}

TEST(PersonHabitsTest, TheSameSeedDrawsTheSameHabitsAndAnotherOthers)
{
    const Strength& strength = strength_of(WEAKEST_STRENGTH);
    PersonHabits first(strength, 7), again(strength, 7), other(strength, 8);
    // Equal value for value and in order, not just on average: one draw more or less in either
    // would shift the rest.
    EXPECT_EQ(gaps(first, strength.pace), gaps(again, strength.pace));
    EXPECT_NE(gaps(first, strength.pace), gaps(other, strength.pace));
}

TEST(PersonHabitsTest, KeysComeAtThePaceOnAverageWithALongTail)
{
    for (int s = WEAKEST_STRENGTH; s <= STRONGEST_STRENGTH; ++s) {
        SCOPED_TRACE(testing::Message() << "strength " << s);
        const Strength& strength = strength_of(s);
        PersonHabits habits(strength, 1);
        const std::vector<double> drawn = gaps(habits, strength.pace);
        // Within 5 percent of the pace: at 2 keys a second, 9.1 ticks give or take 0.46.
        EXPECT_NEAR(mean(drawn), TICKS_PER_SECOND / strength.pace.keys_per_second,
                    0.05 * TICKS_PER_SECOND / strength.pace.keys_per_second);
        // Skewed: the typical gap is shorter than the mean, which the slow ones pull up.
        EXPECT_LT(median(drawn), mean(drawn));
        EXPECT_GT(*std::min_element(drawn.begin(), drawn.end()), 0);
        // The long tail: of 4000 gaps at least one must be over twice the mean.
        EXPECT_GT(*std::max_element(drawn.begin(), drawn.end()), 2 * mean(drawn));
    }
}

TEST(PersonHabitsTest, AHarderPlacementTakesLongerToSee)
{
    const Strength& strength = strength_of(3);
    PersonHabits habits(strength, 2);
    // Single draws scatter, so placements are compared by their mean over 4000 draws, all at the
    // same unhurried pace.
    const auto average = [&](const Plan& plan, bool bomb) {
        double sum = 0;
        for (int i = 0; i < DRAWS; ++i) {
            sum += habits.first_key_ticks(plan, bomb, strength.pace);
        }
        return sum / DRAWS;
    };
    const double straight = average(Plan{0, 0, -1, 0}, false);
    const double turned_far = average(Plan{2, -5, -1, 0}, false);
    // The same plan as the straight one, so only the bomb flag can make the difference.
    const double bomb = average(Plan{0, 0, -1, 0}, true);
    EXPECT_LT(straight, strength.pace.reaction_ticks);
    // If the straight placement took 10 ticks on average, this one and the bomb would each have to
    // take more than 12.
    EXPECT_GT(turned_far, 1.2 * straight);
    EXPECT_GT(bomb, 1.2 * straight);
}

TEST(PersonHabitsTest, FastPiecesHurryItUpToTheFastestTaps)
{
    for (int s = WEAKEST_STRENGTH; s <= STRONGEST_STRENGTH; ++s) {
        SCOPED_TRACE(testing::Message() << "strength " << s);
        const Strength& strength = strength_of(s);
        PersonHabits habits(strength, 3);
        const PlayerPace calm = habits.pace_at(SLOW_FALL_TICKS);
        const PlayerPace hurried = habits.pace_at(FAST_FALL_TICKS);
        // Exact equality of doubles: with time to think, the pace must be the strength's own, not
        // one scaled by a factor close to 1.
        EXPECT_EQ(calm.keys_per_second, strength.pace.keys_per_second);
        EXPECT_EQ(calm.reaction_ticks, strength.pace.reaction_ticks);
        EXPECT_LT(hurried.reaction_ticks, calm.reaction_ticks);
        // May be equal, as a strength already at the limit has no room to speed up. With the next
        // check this also keeps every strength's own pace at 9 keys a second or less, about 2
        // ticks a key.
        EXPECT_GE(hurried.keys_per_second, calm.keys_per_second);
        EXPECT_LE(hurried.keys_per_second, 9);
    }
}

TEST(PersonHabitsTest, SlipsAsOftenAsTheStrengthSays)
{
    for (int s = WEAKEST_STRENGTH; s <= STRONGEST_STRENGTH; ++s) {
        SCOPED_TRACE(testing::Message() << "strength " << s);
        const Strength& strength = strength_of(s);
        PersonHabits habits(strength, 4);
        int misread = 0, overshot = 0, long_holds = 0;
        for (int i = 0; i < DRAWS; ++i) {
            // Asked once a round and kept, since each call is a new draw and may add to
            // misreads(). Rank 0 is no slip; 1 and 2 both count as one.
            const int rank = habits.misread();
            EXPECT_GE(rank, 0);
            EXPECT_LE(rank, 2);
            misread += rank > 0;
            overshot += habits.overshoots();
            const int hold = habits.hold_ticks();
            EXPECT_GE(hold, 1);
            EXPECT_LE(hold, 2);
            long_holds += hold == 2;
        }
        // In percentage points: 3 either way are 120 of the 4000 draws.
        EXPECT_NEAR(misread * 100.0 / DRAWS, strength.misread_percent, 3);
        EXPECT_NEAR(overshot * 100.0 / DRAWS, strength.overshoot_percent, 3);
        EXPECT_EQ(habits.misreads(), misread);
        EXPECT_EQ(habits.overshoots_made(), overshot);
        // Together with the next check, both lengths must turn up, so a hold fixed at 1 or at 2
        // ticks fails.
        EXPECT_GT(long_holds, 0);
        EXPECT_LT(long_holds, DRAWS);
    }
}

}  // namespace
