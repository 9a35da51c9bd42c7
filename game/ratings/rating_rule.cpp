#include "game/ratings/rating_rule.h"

#include <algorithm>
#include <cstdint>

int16_t rating_change(int16_t left_rating, int16_t right_rating, int32_t left_score, int32_t right_score)
{
    const auto rating_difference = static_cast<int16_t>(left_rating - right_rating);
    // Formed wide, then turned over into 32 bits as the sum of 32-bit numbers is: absurd scores
    // give a change, not undefined behaviour.
    const auto sum = static_cast<int32_t>(int64_t{rating_difference} - left_score + right_score);
    auto change = static_cast<int16_t>(sum / 10);
    if (left_score > right_score) {
        change = static_cast<int16_t>(change - 10);
    } else if (left_score < right_score) {
        change = static_cast<int16_t>(change + 10);
    }
    return change;
}

int16_t bounded_change(int16_t left_rating, int16_t right_rating, int16_t change)
{
    const int lowest = std::max(left_rating - INT16_MAX, INT16_MIN - right_rating);
    const int highest = std::min(left_rating - INT16_MIN, INT16_MAX - right_rating);
    return static_cast<int16_t>(std::clamp(int{change}, lowest, highest));
}
