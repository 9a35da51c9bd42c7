// prim.pic through every region: each picture read and drawn as a level start and the match end draw
// them, the digits loaded and drawn by the counters, whatever the file's length.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "fuzz_files.h"
#include "game/rules/counters.h"
#include "game/rules/game_state.h"
#include "game/rules/pictures.h"
#include "platform/headless/headless_backend.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enter_private_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    write_file("prim.pic", data, size);
    HeadlessBackend backend;
    boot_machine(backend);
    auto gs = std::make_unique<GameState>();
    std::FILE* prim = std::fopen("prim.pic", "rb");
    for (const PictureRegion& region : PRIM_REGIONS) {
        blit_picture(prim, gs->picture_buffer.data(), region);
    }
    load_digit_pictures(prim, gs->picture_buffer.data());
    // Every digit in every place, and the minus sign drawn from the "0" picture.
    draw_scores(*gs, 1234567890, -987654321);
    draw_level_number(*gs, 98);
    std::fclose(prim);
    return 0;
}
