#pragma once
#include <cstdint>

struct GameState;

inline constexpr int SCORE_PLACES = 6;

// Both numbers right-aligned on the score panels in the digit pictures held in picture_buffer,
// without leading zeros; places left of the leading digit are not touched. A number of more than six
// digits shows its lowest six. A negative number (only a rating can fall below 0) shows its digits
// with a minus sign in the place before the leading one, the lowest five digits at most.
void draw_scores(GameState& gs, int32_t left, int32_t right);
// level_index + 1 on the level panel, with a tens digit from level 10 on.
void draw_level_number(GameState& gs, int level_index);
// Both players' speed characters from their fall_ticks: code 58 - fall_ticks, "1" to "9" for 9..1.
void draw_speed(GameState& gs);
// Both score panels solid light blue, for the rating transfer at the end of a rated match.
void fill_score_panels();
// The six digit places of both panels light blue again, as fill_score_panels left them: a rating
// that falls below a power of ten must not keep its former leading digit on the panel.
void clear_score_places();
