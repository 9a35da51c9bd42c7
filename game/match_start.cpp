#include "game/match_start.h"

#include "common/screen.h"
#include "common/system_services.h"
#include "common/video_services.h"
#include "game/background.h"
#include "game/counters.h"
#include "game/delay_loop.h"
#include "game/game_state.h"
#include "game/indicators.h"
#include "game/key_definition.h"
#include "game/keyboard_capture.h"
#include "game/landing.h"
#include "game/level_end.h"
#include "game/level_loader.h"
#include "game/match_state.h"
#include "game/pictures.h"
#include "game/random.h"
#include "game/rated_match.h"
#include "game/sound_effects.h"
#include "game/spawn.h"

namespace {

// Planes 1, 2, 3 for the left well and 0, 1, 3 for the right: light cyan and light magenta.
constexpr uint8_t OPENING_PLANES[2] = {0x0E, 0x0B};
constexpr int OPENING_EDGE_BYTE = 9;
constexpr int OPENING_FIRST_LINE = 336;
constexpr int CLICK_EVERY_LINES = 12;

void put_well_byte(const GameState& gs, int player, int line, int byte, uint8_t value)
{
    select_planes(OPENING_PLANES[player]);
    put_screen_byte(gs.well_origin[player] + line * BYTES_PER_LINE + byte, value);
}

// Decoration only: every visible cell is drawn again at the level start.
void opening_animation(GameState& gs)
{
    // A thin line down the middle of each well.
    for (int line = 0; line < OPENING_FIRST_LINE; ++line) {
        for (int player = 0; player < 2; ++player) {
            put_well_byte(gs, player, line, OPENING_EDGE_BYTE, 3);
        }
        delay_loop(500);
    }
    // The wells fill from the bottom up, flickering above the rising edge.
    for (int line = OPENING_FIRST_LINE; line >= 2; --line) {
        for (int byte = 0; byte < WELL_BYTES; ++byte) {
            for (int player = 0; player < 2; ++player) {
                put_well_byte(gs, player, line, byte, 0xFF);
            }
        }
        for (int player = 0; player < 2; ++player) {
            for (int above : {1, 2}) {
                for (int byte : {OPENING_EDGE_BYTE, OPENING_EDGE_BYTE + 1}) {
                    put_well_byte(gs, player, line - above, byte, static_cast<uint8_t>(random_below(gs, 255)));
                }
            }
        }
        if (gs.sound_on && line % CLICK_EVERY_LINES == 0) {
            play_effect(SFX_CLICK);
        } else {
            delay_loop(5000);
        }
    }
}

void blit_or_leave(GameState& gs, PrimRegion region)
{
    if (!blit_picture(gs.prim_file, gs.picture_buffer.data(), prim_region(region))) {
        leave_program();
    }
}

}  // namespace

void start_match(GameState& gs, MatchState& ms)
{
    const bool rated = !ms.sight_on;
    if (rated && !choose_players(gs)) {
        return;
    }
    ms.score = {};
    install_keyboard_handler(gs);
    // No keys have been defined since the program started: all are still 0.
    if (gs.keys[0] == gs.keys[1]) {
        define_keys(gs);
    }
    set_video_mode(MODE_GRAPHICS);
    select_planes(ALL_PLANES);
    for (int32_t offset = 0; offset < SCREEN_LINES * BYTES_PER_LINE; ++offset) {
        put_screen_byte(offset, 0);
    }
    load_background("fone.dat");
    opening_animation(gs);
    ms.level_count = static_cast<int16_t>(level_count(gs.level_file));
    play_levels(gs, ms);
    if (rated) {
        change_ratings(gs, ms);
    }
}

void start_level(GameState& gs, MatchState& ms)
{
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
    const int32_t now = static_cast<int32_t>(tick_count());
    for (int player = 0; player < 2; ++player) {
        ms.fall_deadline[player] = now + gs.fall_ticks[player];
    }
}
