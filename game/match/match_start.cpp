#include "game/match/match_start.h"

#include "common/play_directory.h"
#include "common/screen.h"
#include "common/system_services.h"
#include "common/video_services.h"
#include "game/match/delay_loop.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/level_loop.h"
#include "game/match/match_state.h"
#include "game/match/match_watch.h"
#include "game/match/rated_match.h"
#include "game/match/seats.h"
#include "game/devices/sound_effects.h"
#include "game/rules/background.h"
#include "game/rules/counters.h"
#include "game/rules/game_state.h"
#include "game/rules/level_loader.h"
#include "game/rules/pictures.h"
#include "game/rules/random.h"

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

}  // namespace

void start_match(GameState& gs, MatchState& ms)
{
    const bool rated = !ms.sight_on && seats().rated;
    if (rated && !seats().choose_players(gs)) {
        return;
    }
    note_match_begun();
    ms.score = {};
    install_keyboard_handler(gs);
    // No keys have been defined since the program started: all are still 0.
    if (gs.keys[0] == gs.keys[1]) {
        seats().define_keys(gs);
    }
    set_video_mode(MODE_GRAPHICS);
    select_planes(ALL_PLANES);
    for (int32_t offset = 0; offset < SCREEN_LINES * BYTES_PER_LINE; ++offset) {
        put_screen_byte(offset, 0);
    }
    load_background(read_only_data_path("fone.dat").c_str());
    opening_animation(gs);
    ms.level_count = static_cast<int16_t>(level_count(gs.level_file));
    play_levels(gs, ms);
    if (rated) {
        change_ratings(gs, ms);
    } else if (!ms.sight_on) {
        // A sitting that is never rated leaves the end picture for the text screen as SIGHT does.
        set_video_mode(MODE_TEXT);
    }
    note_match_over();
}
