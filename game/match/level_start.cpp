/*
 * Sets up one level: the per-level state is cleared, the screen drawn, the level's record loaded,
 * and each player given a first piece. Timing comes last, so that nothing spent on pictures, sound
 * or waiting is taken from the first fall. A picture that cannot be read ends the program.
 */
#include "game/match/level_start.h"

#include "common/system_services.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/match_state.h"
#include "game/comforts/play_comforts.h"
#include "game/devices/sound_effects.h"
#include "game/rules/counters.h"
#include "game/rules/game_state.h"
#include "game/rules/indicators.h"
#include "game/rules/landing.h"
#include "game/rules/level_loader.h"
#include "game/rules/pictures.h"
#include "game/rules/random.h"
#include "game/rules/spawn.h"

namespace {

void blit_or_leave(GameState& gs, PrimRegion region)
{
    if (!blit_picture(gs.prim_file, gs.picture_buffer.data(), prim_region(region))) {
        leave_program();
    }
}

}  // namespace

void start_level(GameState& gs, MatchState& ms)
{
    // Cleared before the spawns below, since one of them may already top a player out.
    gs.reset_well_player = NO_PLAYER;
    gs.topped_out_player = NO_PLAYER;
    gs.bombs = {};
    gs.copies = {};
    draw_bomb_reserve(gs, 0);
    draw_bomb_reserve(gs, 1);
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        gs.wells.at(0, column, FLOOR_ROW) = FLOOR_VALUE;
        gs.wells.at(1, column, FLOOR_ROW) = FLOOR_VALUE;
    }
    for (PrimRegion region : {PrimRegion::CENTRE_PICTURE, PrimRegion::LEVEL_PANEL, PrimRegion::SCORE_PANEL}) {
        blit_or_leave(gs, region);
    }
    if (!load_digit_pictures(gs.prim_file, gs.picture_buffer.data())) {
        leave_program();
    }
    draw_level_number(gs, ms.level_index);
    draw_scores(gs, ms.score[0], ms.score[1]);
    draw_well_frame(gs, 0);
    draw_well_frame(gs, 1);
    load_level(gs, ms.level_index);
    level_shown(gs);
    // With sound on, only the first level is held up, by its opening effect; with sound off every
    // level waits two seconds.
    if (gs.sound_on) {
        if (ms.level_index == 0) {
            play_effect(SFX_MATCH_START);
        }
    } else {
        sleep_seconds(2);
    }
    flush_bios_keyboard();
    remove_full_rows(gs, 0);
    remove_full_rows(gs, 1);
    gs.next_shape = static_cast<uint8_t>(random_below(gs, SHAPE_COUNT));
    // A first piece with no room tops its player out; the play loop ends the level on it.
    spawn_piece_or_top_out(gs, 0);
    spawn_piece_or_top_out(gs, 1);
    ms.level_outcome = OUTCOME_NONE;
    // What was pressed during the opening, the level start or the counting is thrown away.
    empty_key_slots(gs);
    // One reading serves both players, so equal fall_ticks give equal deadlines: at tick 1000 with
    // fall_ticks 9, the piece falls once the count has passed 1009.
    const int32_t now = static_cast<int32_t>(tick_count());
    for (int player = 0; player < 2; ++player) {
        ms.fall_deadline[player] = now + gs.fall_ticks[player];
    }
}
