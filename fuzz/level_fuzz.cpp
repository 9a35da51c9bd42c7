// level.dat as the game reads it: the record count from the file's length, then the first levels
// started as a match starts them (the record loaded into both wells, its "indefinite" squares
// resolved, full rows removed, the first pieces placed) and played by two players who press keys at
// random, so that their bombs set off whatever the file put into the wells.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/level_record.h"
#include "fuzz_files.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/level_end.h"
#include "game/match/level_start.h"
#include "game/match/match_start.h"
#include "game/match/match_state.h"
#include "game/match/play_loop.h"
#include "game/rules/game_state.h"
#include "game/rules/level_loader.h"
#include "game/rules/random.h"
#include "platform/headless/headless_backend.h"
#include "platform/keyboard/scan_codes.h"

namespace {

// Enough to reach every effect; more levels only repeat the same code on other records.
constexpr int PLAYED_LEVELS = 2;
// A level of random keys ends long before this; the backend ends the run here whatever happens.
constexpr uint32_t LAST_TICK = 4000;
// Time moves only as the game polls; long polls make a level take fewer of them.
constexpr uint64_t FUZZ_POLL_NS = 20'000'000;

// Leave play; left player left, rotate, right, down; right player the same; pause.
constexpr std::array<uint16_t, KEY_COUNT> KEY_USAGES = {0x14, 0x04, 0x1A, 0x07, 0x16, 0x50, 0x52, 0x4F, 0x51, 0x13};
constexpr int FIRST_PLAYER_KEY = 1;
constexpr int PLAYER_KEYS = 8;

// A well never holds the file's "indefinite" value: loading a level resolves every one.
void check_no_indefinite(const GameState& gs)
{
    for (const uint8_t value : gs.wells.cells) {
        if (value == BONUS_INDEFINITE) {
            std::fprintf(stderr, "a well holds the indefinite value after loading\n");
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enter_private_directory();
    // The pictures do not matter here; an empty prim.pic draws the panels from the zeroed buffer.
    write_file("prim.pic", nullptr, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    write_file("level.dat", data, size);
    HeadlessBackend::Options options;
    options.end_tick = LAST_TICK;
    options.poll_ns = FUZZ_POLL_NS;
    HeadlessBackend backend(options);
    boot_machine(backend);
    auto gs = std::make_unique<GameState>();
    MatchState ms;
    gs->level_file = std::fopen("level.dat", "rb");
    gs->prim_file = std::fopen("prim.pic", "rb");
    for (int key = 0; key < KEY_COUNT; ++key) {
        gs->keys[key] = find_key(KEY_USAGES[key])->make;
    }
    // The same input always plays the same keys.
    uint32_t key_state = static_cast<uint32_t>(size);
    for (size_t i = 0; i < size; i += LEVEL_RECORD_SIZE) {
        key_state = key_state * 31 + data[i];
    }
    seed_random(*gs, static_cast<uint16_t>(key_state));
    uint32_t last_tick = 0;
    backend.observe([&](HeadlessBackend& b) {
        if (b.ticks() != last_tick) {
            last_tick = b.ticks();
            key_state = key_state * 1103515245 + 12345;
            b.key_tap(last_tick + 1, KEY_USAGES[FIRST_PLAYER_KEY + (key_state >> 16) % PLAYER_KEYS]);
        }
    });
    install_keyboard_handler(*gs);
    try {
        ms.level_count = static_cast<int16_t>(level_count(gs->level_file));
        for (ms.level_index = 0; ms.level_index < ms.level_count && ms.level_index < PLAYED_LEVELS;) {
            start_level(*gs, ms);
            check_no_indefinite(*gs);
            play_level(*gs, ms);
            end_level(*gs, ms);
        }
    } catch (const ProgramEnd&) {
    }
    remove_keyboard_handler();
    std::fclose(gs->level_file);
    std::fclose(gs->prim_file);
    return 0;
}
