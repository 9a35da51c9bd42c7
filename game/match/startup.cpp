#include "game/match/startup.h"

#include <cstdio>

#include "common/data_file.h"
#include "common/font_file.h"
#include "common/play_directory.h"
#include "common/system_services.h"
#include "game/rules/game_state.h"
#include "game/rules/random.h"

bool start_up(GameState& gs)
{
    gs.well_origin = WELL_ORIGINS;
    gs.speed_text[0][1] = 0;
    gs.speed_text[1][1] = 0;
    gs.keys.fill(0);

    // The files are opened for raw bytes: 10, 13 and 26 are ordinary cell and picture values. A
    // directory or a pipe in a file's place is named as missing, not read as an endless file.
    gs.level_file = open_data_file("level.dat", "rb");
    if (gs.level_file == nullptr) {
        say_cannot_open("level.dat");
        return false;
    }
    gs.prim_file = open_data_file(read_only_data_path("prim.pic").c_str(), "rb");
    if (gs.prim_file == nullptr) {
        say_cannot_open("prim.pic");
        return false;
    }
    if (!load_font_file(gs.glyph_buffer)) {
        return false;
    }

    // Two runs started within the same tick play the same pieces.
    seed_random(gs, static_cast<uint16_t>(tick_count() & 0xFFFF));
    return true;
}
