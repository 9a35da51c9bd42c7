// The computer's thinking: what one plan of the planner costs in processor time at each strength,
// over the positions of real play (the new pieces and bombs of both wells, the computer playing the
// bundled levels against itself on the headless machine). The brief a plan must keep is a
// millisecond: a person's frame lasts sixteen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/video_services.h"
#include "game/computer/computer_keys.h"
#include "game/computer/computer_opponent.h"
#include "game/computer/strengths.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/level_start.h"
#include "game/match/match_state.h"
#include "game/match/play_loop.h"
#include "game/simulated_player/planner.h"
#include "game/rules/game_state.h"
#include "game/rules/level_loader.h"
#include "game/rules/random.h"
#include "platform/headless/headless_backend.h"
#include "tools/levelplay/level_match.h"

namespace {

namespace fs = std::filesystem;

// One moment of play kept for timing. It owns its game state, so the position stays as it was
// after the match it came from has moved on; player is the well whose new piece is to be planned.
struct Position {
    std::unique_ptr<GameState> gs;
    int player;
};

// Every level played once, the positions taken as each new piece is first seen.
std::vector<Position> positions_of_play()
{
    const LevelFiles files = open_level_files(fs::path(PAIRFALL_DATA_DIR) / "level.dat");
    std::vector<Position> positions;
    const int levels = level_count(files.levels.get());
    for (int level = 0; level < levels; ++level) {
        HeadlessBackend::Options options;
        // The machine's own end is put out of reach, which leaves the observer's tick limit to
        // stop a level that runs too long.
        options.end_tick = UINT32_MAX;
        HeadlessBackend backend(options);
        boot_machine(backend);
        set_video_mode(MODE_GRAPHICS);
        auto gs = std::make_unique<GameState>();
        gs->level_file = files.levels.get();
        gs->prim_file = files.pictures.get();
        gs->keys = {ESC_MAKE_CODE, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, P_MAKE_CODE};
        // A fixed seed for each level, 1 for level 0, so that separate runs start from the same
        // random state and their times can be compared.
        seed_random(*gs, static_cast<uint16_t>(level + 1));
        MatchState ms;
        ms.level_index = static_cast<int16_t>(level);
        ms.level_count = static_cast<int16_t>(levels);
        install_keyboard_handler(*gs);
        start_level(*gs, ms);
        ComputerOpponent computer(*gs, {{0, STRONGEST_STRENGTH}, {1, STRONGEST_STRENGTH}}, 1);
        machine().input.set_source_beside(&computer);
        // The piece count last seen for each seat. A seat is sampled only when its typist's count
        // differs, so the many observer calls during one piece's fall add a single position.
        std::array<int, 2> pieces{};
        const uint32_t first_tick = backend.ticks();
        backend.observe([&](HeadlessBackend& b) {
            // The exception unwinds play_level and is caught below, so a level cut short still
            // keeps the positions gathered so far.
            if (b.ticks() - first_tick > MOST_LEVEL_TICKS) {
                throw ProgramEnd{0};
            }
            for (const ComputerOpponent::Seat& seat : computer.seats()) {
                if (seat.typist.pieces() != pieces[seat.player]) {
                    pieces[seat.player] = seat.typist.pieces();
                    positions.push_back({std::make_unique<GameState>(*gs), seat.player});
                }
            }
        });
        try {
            play_level(*gs, ms);
        } catch (const ProgramEnd&) {
        }
        // The input stream holds a plain pointer to computer, which dies at the end of this pass,
        // so it is taken out first.
        machine().input.set_source_beside(nullptr);
        remove_keyboard_handler();
    }
    return positions;
}

double thread_cpu_us()
{
    timespec now{};
    // The clock of this thread alone, so time spent waiting while other work has the processor
    // doesn't count against a plan.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

const std::vector<Position>& positions()
{
    // Played on the first call and then shared, so each strength is timed on the same positions.
    // BM_Plan calls this before its timed loop, which keeps the matches out of the result.
    static const std::vector<Position> all = positions_of_play();
    return all;
}

void BM_Plan(benchmark::State& state)
{
    const Strength& strength = strength_of(static_cast<int>(state.range(0)));
    const PlannerKnobs knobs = knobs_of(strength);
    const std::vector<Position>& all = positions();
    size_t next = 0;
    int64_t bombs = 0;
    double slowest_us = 0;
    for (auto _ : state) {
        const Position& position = all[next];
        next = (next + 1) % all.size();
        const GameState& gs = *position.gs;
        const int player = position.player;
        bombs += gs.shape[player] == BOMB_SHAPE;
        const PieceTiming timing{0, gs.fall_ticks[player], gs.fall_ticks[player], reaction_budget(strength.pace),
                                 strength.pace};
        // A strength that misreads pays for sorting the places beside the best: the dearer plan.
        const int misread = strength.misread_percent > 0 ? 1 : 0;
        const double start_us = thread_cpu_us();
        benchmark::DoNotOptimize(choose_plan(gs, player, timing, knobs, misread));
        slowest_us = std::max(slowest_us, thread_cpu_us() - start_us);
    }
    state.counters["slowest_us"] = slowest_us;
    state.counters["positions"] = static_cast<double>(all.size());
    state.counters["bomb_share"] = static_cast<double>(bombs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Plan)->DenseRange(WEAKEST_STRENGTH, STRONGEST_STRENGTH)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
