// pairfall: start-up, then, until the main menu and the match are built, a walk through the play
// screens of the levels in level.dat: any key shows the next level, Esc ends the program.
#include <memory>

#include "common/system_services.h"
#include "common/video_services.h"
#include "game/background.h"
#include "game/counters.h"
#include "game/game_state.h"
#include "game/indicators.h"
#include "game/landing.h"
#include "game/level_loader.h"
#include "game/pictures.h"
#include "game/random.h"
#include "game/spawn.h"
#include "game/startup.h"
#include "game/well_grid.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr uint8_t ESC = 27;

// The screen a level starts on, drawn in the order the level start draws it.
void show_level(GameState& gs, int level_index)
{
    gs.reset_well_player = NO_PLAYER;
    gs.bombs = {};
    gs.copies = {};
    draw_bomb_reserve(gs, 0);
    draw_bomb_reserve(gs, 1);
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        gs.wells.at(0, column, FLOOR_ROW) = FLOOR_VALUE;
        gs.wells.at(1, column, FLOOR_ROW) = FLOOR_VALUE;
    }
    for (PrimRegion region : {PrimRegion::CENTRE_PICTURE, PrimRegion::LEVEL_PANEL, PrimRegion::SCORE_PANEL}) {
        if (!blit_picture(gs.prim_file, gs.picture_buffer.data(), prim_region(region))) {
            throw ProgramEnd{0};
        }
    }
    if (!load_digit_pictures(gs.prim_file, gs.picture_buffer.data())) {
        throw ProgramEnd{0};
    }
    draw_level_number(gs, level_index);
    draw_scores(gs, 0, 0);
    draw_well_frame(gs, 0);
    draw_well_frame(gs, 1);
    load_level(gs, level_index);
    remove_full_rows(gs, 0);
    remove_full_rows(gs, 1);
    gs.next_shape = static_cast<uint8_t>(random_below(gs, SHAPE_COUNT));
    spawn_piece(gs, 0);
    spawn_piece(gs, 1);
    draw_goal_line(gs, 0);
    draw_goal_line(gs, 1);
}

void walk_through_levels(GameState& gs)
{
    const int count = level_count(gs.level_file);
    if (count == 0) {
        return;
    }
    load_background("fone.dat");
    for (int level_index = 0;; level_index = (level_index + 1) % count) {
        show_level(gs, level_index);
        if ((read_key() & 0xFF) == ESC) {
            return;
        }
    }
}

}  // namespace

int main()
{
    SdlBackend backend("pairfall");
    boot_machine(backend);
    auto gs = std::make_unique<GameState>();
    try {
        if (start_up(*gs)) {
            walk_through_levels(*gs);
        }
    } catch (const ProgramEnd&) {
    }
    // A program that ended at start-up never left the text screen and leaves it as it was.
    if (machine().video.mode != VideoMode::TEXT) {
        set_video_mode(MODE_TEXT);
    }
    return 0;
}
