/*
 * Reduces the game's state and the screen to one 64-bit number each by feeding them piece by piece
 * to a StableHash. Every step builds on the value before it, so the choice of fields, their order
 * and their widths all go into the number: after a change to any of them, older recordings no
 * longer verify.
 */
#include "game/replay/state_hash.h"

#include "game/match/match_state.h"
#include "game/replay/stable_hash.h"
#include "game/rules/game_state.h"
#include "platform/machine.h"

uint64_t game_state_hash(const GameState& gs, const MatchState& ms)
{
    StableHash h;
    // add_value takes raw bytes, so the fields go in singly: a whole struct could bring in
    // padding, whose bytes are not fixed, or pointers, which differ between runs.
    h.add_value(gs.speed_text);
    for (const PlayerRecord& player : gs.players) {
        h.add_value(player.name);
        h.add_value(player.entry_index);
        h.add_value(player.rating);
        h.add_value(player.reserved);
    }
    h.add_value(gs.wells.cells);
    h.add_value(gs.keys);
    h.add_value(gs.key_slot_1);
    h.add_value(gs.key_slot_2);
    h.add_value(gs.key_slot_3);
    h.add_value(gs.bombs);
    h.add_value(gs.reset_well_player);
    h.add_value(gs.next_shape);
    h.add_value(gs.rotation);
    h.add_value(gs.menu_key);
    h.add_value(gs.piece_column);
    h.add_value(gs.piece_row);
    h.add_value(gs.fall_ticks);
    h.add_value(gs.well_origin);
    h.add_value(gs.sound_on);
    h.add_value(gs.shape);
    h.add_value(gs.copies);
    h.add_value(gs.topped_out_player);
    h.add_value(gs.level_buffer);
    h.add_value(gs.random_state);
    h.add_value(ms.score);
    h.add_value(ms.level_count);
    h.add_value(ms.level_index);
    h.add_value(ms.fall_deadline);
    h.add_value(ms.landing_player);
    h.add_value(ms.level_outcome);
    h.add_value(ms.sight_on);
    return h.value();
}

uint64_t screen_hash(const Machine& machine)
{
    const Video& video = machine.video;
    StableHash h;
    h.add_value(video.mode);
    if (video.mode == VideoMode::TEXT) {
        h.add(video.text.memory(), TextScreen::BYTES);
    } else {
        for (int plane = 0; plane < 4; ++plane) {
            // PLANE_BYTES must be a multiple of 8, or the last word would be read past the plane's
            // end.
            h.add_words(video.planar.plane(plane), PlanarScreen::PLANE_BYTES);
        }
    }
    // Equal planes look different under another palette, so the registers count as well.
    for (uint8_t i = 0; i < 16; ++i) {
        h.add_value(video.palette.get_register(i));
    }
    return h.value();
}
