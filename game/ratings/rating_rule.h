#pragma once
#include <cstdint>

// The points the left player gives to the right one (negative: receives) after a match of these
// ratings and scores: a tenth of the rating difference less the score difference, 10 more to the
// winner. In the game's own arithmetic: the rating difference formed in 16 bits, the tenth in 32 bits
// truncated toward zero, the result in 16 bits.
int16_t rating_change(int16_t left_rating, int16_t right_rating, int32_t left_score, int32_t right_score);
// As much of the change as leaves both ratings within 16 bits: a rating at the top or the bottom of
// the scale stays there instead of turning over to the other end, and what one player loses the
// other still gains.
int16_t bounded_change(int16_t left_rating, int16_t right_rating, int16_t change);
