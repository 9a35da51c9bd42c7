/*
 * Pays out a finished level and closes a finished match. end_level uses ms.level_outcome both to
 * choose the well that is counted and the player who scores, and to choose the closing sound, then
 * moves the match on to the next level. end_match shows the end picture, waits for a key and
 * leaves the screen in the mode its caller expects.
 */
#include "game/match/level_end.h"

#include <array>

#include "common/system_services.h"
#include "common/video_services.h"
#include "game/match/delay_loop.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/match_state.h"
#include "game/comforts/play_comforts.h"
#include "game/match/play_loop.h"
#include "game/devices/sound_effects.h"
#include "game/rules/counters.h"
#include "game/rules/game_state.h"
#include "game/rules/level_scoring.h"
#include "game/rules/pictures.h"
#include "game/rules/well_grid.h"

namespace {

constexpr uint8_t FLASH_COLOUR = 15;

// What the end of a level sounds like, indexed by its outcome as the points are.
constexpr std::array<uint8_t, 4> LEVEL_END_EFFECTS = {
    SFX_LEFT_TOPPED_OUT,
    SFX_RIGHT_TOPPED_OUT,
    SFX_LEFT_CLEARED,
    SFX_RIGHT_CLEARED,
};

}  // namespace

void end_level(GameState& gs, MatchState& ms)
{
    if (gs.sound_on) {
        play_effect(SFX_LEVEL_END);
    }
    // The outcome must be one of 0 to 3 here: OUTCOME_NONE is 255 and would index past the end of
    // LEVEL_END_EFFECTS below.
    const LevelScoring& scoring = LEVEL_SCORING[ms.level_outcome];
    for (int row = 0; row < VISIBLE_ROWS; ++row) {
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            if (gs.wells.at(scoring.counted_well, column, row) == 0) {
                continue;
            }
            draw_cell(gs, scoring.counted_well, column, row, 0);
            delay_loop(500);
            draw_cell(gs, scoring.counted_well, column, row, FLASH_COLOUR);
            delay_loop(500);
            draw_cell(gs, scoring.counted_well, column, row, 0);
            square_counted(gs);
            ms.score[scoring.scoring_player] += scoring.points_per_square;
            draw_scores(gs, ms.score[0], ms.score[1]);
        }
    }
    if (gs.sound_on) {
        play_effect(LEVEL_END_EFFECTS[ms.level_outcome]);
    }
    ++ms.level_index;
}

void end_match(GameState& gs, const MatchState& ms)
{
    if (!blit_picture(gs.prim_file, gs.picture_buffer.data(), prim_region(PrimRegion::END_PICTURE))) {
        leave_program();
    }
    if (gs.sound_on) {
        play_effect(SFX_MATCH_END);
    }
    // The wait below reads the BIOS keyboard, so the game's own handler has to go first.
    remove_keyboard_handler();
    // The key that ends the wait is thrown away with whatever was typed before it.
    flush_bios_keyboard();
    while (!key_available()) {
    }
    flush_bios_keyboard();
    draw_well_frame(gs, 0);
    draw_well_frame(gs, 1);
    if (!load_digit_pictures(gs.prim_file, gs.picture_buffer.data())) {
        leave_program();
    }
    // With sight off the graphics mode stays; start_match then either goes on to the rating change
    // or sets the text mode itself.
    if (ms.sight_on) {
        set_video_mode(MODE_TEXT);
    }
}
