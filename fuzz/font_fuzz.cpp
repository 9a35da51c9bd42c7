// font.dat as start-up loads it, then every character drawn by draw_text with and without clearing,
// in every colour, and the game's own texts: the speed digits for any fall_ticks and the names.
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/glyph_text.h"
#include "common/screen.h"
#include "fuzz_files.h"
#include "game/match/startup.h"
#include "game/rules/counters.h"
#include "game/rules/game_state.h"
#include "game/rules/well_grid.h"
#include "platform/headless/headless_backend.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enter_private_directory();
    write_file("level.dat", nullptr, 0);
    write_file("prim.pic", nullptr, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    write_file("font.dat", data, size);
    HeadlessBackend backend;
    boot_machine(backend);
    auto gs = std::make_unique<GameState>();
    if (start_up(*gs)) {
        char all_codes[256] = {};
        for (int code = 1; code < 256; ++code) {
            all_codes[code - 1] = static_cast<char>(code);
        }
        for (uint8_t colour = 0; colour < 16; ++colour) {
            draw_text(gs->glyph_buffer.data(), all_codes, colour * BYTES_PER_LINE * GLYPH_HEIGHT, colour, colour & 1);
        }
        // The last character cell of the screen, and one that runs past its end.
        draw_text(gs->glyph_buffer.data(), "\xFF", SCREEN_LINES * BYTES_PER_LINE - GLYPH_HEIGHT * BYTES_PER_LINE + 79, 15, 1);
        draw_text(gs->glyph_buffer.data(), "\xFF\xFE", SCREEN_LINES * BYTES_PER_LINE - 1, 15, 1);
        gs->fall_ticks = {-128, 127};
        draw_speed(*gs);
        std::memcpy(gs->players[0].name, "\xFF\xFE\xFD\xFC\xFB\xFA\xF9\xF8\xF7\xF6\xF5\xF4\xF3\xF2", sizeof(PlayerRecord::name));
        draw_well_frame(*gs, 0);
        draw_well_frame(*gs, 1);
    }
    if (gs->level_file != nullptr) {
        std::fclose(gs->level_file);
    }
    if (gs->prim_file != nullptr) {
        std::fclose(gs->prim_file);
    }
    return 0;
}
