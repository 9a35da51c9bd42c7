#pragma once
#include <array>
#include <cstdint>

#include "game/rules/game_state.h"

// How a level ended; the numbers are those the level end scores by.
inline constexpr uint8_t OUTCOME_LEFT_TOPPED_OUT = 0;
inline constexpr uint8_t OUTCOME_RIGHT_TOPPED_OUT = 1;
inline constexpr uint8_t OUTCOME_LEFT_CLEARED = 2;
inline constexpr uint8_t OUTCOME_RIGHT_CLEARED = 3;
inline constexpr uint8_t OUTCOME_NONE = 0xFF;

// The match routine's variables. All but sight_on are set up anew for every match; sight_on is the
// menu's SIGHT option and lasts for the whole run, as sound_on does.
struct MatchState {
    std::array<int32_t, 2> score{};
    int16_t level_count = 0;
    int16_t level_index = 0;
    std::array<int32_t, 2> fall_deadline{};   // the tick count after which the piece falls a row
    int8_t landing_player = NO_PLAYER;        // the piece to settle at once in this pass
    uint8_t level_outcome = OUTCOME_NONE;
    bool sight_on = false;                    // on: column guides, and the match is unrated
};
