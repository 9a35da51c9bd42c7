// A whole match of the bundled level set, both sides played by the simulated players on the
// headless machine: how many times faster than real time the game runs on the virtual clock.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "game/match/main_menu.h"
#include "game/match/match_state.h"
#include "game/match/startup.h"
#include "game/rules/game_state.h"
#include "platform/input/clock.h"
#include "tools/levelplay/headless_typing.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path(PAIRFALL_DATA_DIR);
    fs::current_path(data);
    HeadlessBackend::Options options;
    options.end_tick = UINT32_MAX;
    options.first_tick = 4321;
    HeadlessBackend backend(options);
    boot_machine(backend);
    auto gs = std::make_unique<GameState>();
    MatchState ms;
    if (!start_up(*gs)) {
        return 1;
    }
    // SIGHT on (an unrated match), START GAME, the ten keys.
    const uint16_t keys[] = {0x51, 0x51, 0x28, 0x52, 0x52, 0x28, 0x14, 0x04, 0x1A, 0x07, 0x16, 0x50, 0x52, 0x4F, 0x51, 0x13};
    uint32_t tick = 2;
    for (uint16_t key : keys) {
        backend.key_tap(tick, key);
        tick += 2;
    }
    std::array<SimulatedPlayer, 2> players = {SimulatedPlayer(0, {0x04, 0x1A, 0x07, 0x16}),
                                              SimulatedPlayer(1, {0x50, 0x52, 0x4F, 0x51})};
    bool ending = false;
    backend.observe([&](HeadlessBackend& b) {
        if (machine().keyboard_line.installed() && ms.level_count > 0 && ms.level_outcome == OUTCOME_NONE) {
            for (SimulatedPlayer& player : players) {
                type_keys(b, player, *gs);
            }
        }
        if (!ending && ms.level_count > 0 && ms.level_index == ms.level_count && !machine().keyboard_line.installed()) {
            ending = true;
            b.bios_key(b.ticks() + 1, 0x1C0D);   // past the end picture
            b.bios_key(b.ticks() + 3, 0x011B);   // and out of the menu
        }
    });
    const auto start = std::chrono::steady_clock::now();
    try {
        main_menu(*gs, ms);
    } catch (const ProgramEnd&) {
        std::printf("the match did not end\n");
        return 1;
    }
    const double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double game_s = static_cast<double>(backend.elapsed_ns()) / 1e9;
    std::printf("whole match: %d levels, %u keys, scores %d : %d\n", ms.level_count,
                players[0].keys_pressed() + players[1].keys_pressed(), ms.score[0],
                ms.score[1]);
    std::printf("game time %.1f s in %.3f s of wall time: %.0f times real time\n", game_s, wall_s, game_s / wall_s);
    return 0;
}
