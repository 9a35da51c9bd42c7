#include "recorded_match.h"

#include <cstdio>
#include <memory>
#include <span>

#include "game/match/match_state.h"
#include "game/match/program_run.h"
#include "game/replay/recorder.h"
#include "game/rules/game_state.h"
#include "platform/headless/headless_backend.h"

namespace {

// USB usages: SIGHT on (an unrated match), START GAME, then the ten keys: leave q, left a,
// rotate w, right d, drop s; the right player's arrows; pause p.
constexpr uint16_t MENU_AND_KEYS[] = {0x51, 0x51, 0x28, 0x52, 0x52, 0x28, 0x14, 0x04, 0x1A,
                                      0x07, 0x16, 0x50, 0x52, 0x4F, 0x51, 0x13};
// A rated match: START GAME, F1 and "ada" for the left player, F1 and "bob" for the right one, yes,
// then the same ten keys.
constexpr uint16_t RATED_MENU_AND_KEYS[] = {0x28, 0x3A, 0x04, 0x07, 0x04, 0x28, 0x3A, 0x05, 0x12, 0x05, 0x28, 0x1C,
                                            0x14, 0x04, 0x1A, 0x07, 0x16, 0x50, 0x52, 0x4F, 0x51, 0x13};
// After an unrated match, at the menu: SIGHT off, START GAME, the two new players and yes; the keys
// stay defined.
constexpr uint16_t RATED_AFTER_UNRATED[] = {0x51, 0x51, 0x28, 0x52, 0x52, 0x28, 0x3A, 0x04, 0x07,
                                            0x04, 0x28, 0x3A, 0x05, 0x12, 0x05, 0x28, 0x1C};
// Each player's left, rotate, right and drop.
constexpr uint16_t PLAYER_KEYS[2][4] = {{0x04, 0x1A, 0x07, 0x16}, {0x50, 0x52, 0x4F, 0x51}};

}  // namespace

bool record_match(const MatchPattern& pattern, const std::string& file)
{
    HeadlessBackend::Options options;
    options.end_tick = 100'000;
    options.first_tick = pattern.first_tick;
    options.mouse_present = true;
    HeadlessBackend backend(options);
    boot_machine(backend);
    Recorder recorder(file, 0);
    auto gs = std::make_unique<GameState>();
    MatchState ms;
    uint32_t tick = 2;
    const bool rated_first = pattern.rated && !pattern.unrated_first;
    const std::span<const uint16_t> keys = rated_first ? std::span<const uint16_t>(RATED_MENU_AND_KEYS)
                                                       : std::span<const uint16_t>(MENU_AND_KEYS);
    for (uint16_t key : keys) {
        backend.key_tap(tick, key);
        tick += 2;
    }
    uint32_t random = pattern.seed;
    uint32_t next_key_tick = tick + 60;
    bool ending = false;
    // With an unrated match first: 0 while it plays, 1 once the rated one is asked for, 2 once that
    // one plays.
    int stage = pattern.unrated_first ? 0 : 2;
    backend.observe([&](HeadlessBackend& b) {
        const uint32_t now = b.ticks();
        const bool in_match = ms.level_count > 0 && ms.level_index < ms.level_count;
        if (stage == 1 && in_match) {
            stage = 2;
        }
        if (stage == 0 && ms.level_count > 0 && ms.level_index == ms.level_count && !machine().keyboard_line.installed()) {
            stage = 1;
            b.bios_key(now + 1, 0x1C0D);   // past the end picture
            uint32_t at = now + 20;
            for (uint16_t key : RATED_AFTER_UNRATED) {
                b.key_tap(at, key);
                at += 2;
            }
            next_key_tick = at + 60;
            return;
        }
        if (in_match && machine().keyboard_line.installed() && now >= next_key_tick) {
            random = random * 1103515245 + 12345;
            const int player = (random >> 16) & 1;
            // Mostly drops, so that the levels end; a move or a turn one time in four.
            const int choice = ((random >> 20) & 3) == 0 ? static_cast<int>((random >> 24) % 3) : 3;
            b.key_tap(now + 1, PLAYER_KEYS[player][choice]);
            next_key_tick = now + pattern.ticks_a_key;
        }
        if (stage != 2) {
            return;
        }
        if (!ending && ms.level_count > 0 && ms.level_index == ms.level_count && !machine().keyboard_line.installed()) {
            ending = true;
            b.bios_key(now + 1, 0x1C0D);   // past the end picture
            b.bios_key(now + 3, 0x011B);   // and out of the menu
            next_key_tick = now + 40;
        }
        // A rated match shows the list after the ratings moved: Esc leaves it, then the menu.
        if (ending && pattern.rated && now >= next_key_tick) {
            b.bios_key(now + 1, 0x011B);
            next_key_tick = now + 40;
        }
    });
    int status = 0;
    bool started = true;
    try {
        started = play_program(*gs, ms, RunStart::ALONE);
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    recorder.finish(status);
    end_program(*gs);
    return started && ending;
}

bool enter_copy_of_data(ScratchDirectory& work, const std::filesystem::path& data)
{
    bool copied = work.made();
    for (const char* file : RECORDED_FILES) {
        if (copied && std::filesystem::exists(data / file)) {
            copied = work.copy_in(data / file, file);
        }
    }
    if (!copied || !work.enter()) {
        std::fprintf(stderr, "%s\n", work.fault().c_str());
        return false;
    }
    return true;
}
