/*
 * Plays a single level with the game's own level start and play loop on a headless machine booted
 * for that run alone. run_level prepares machine and game state and hands control to the caller's
 * callback at every poll; play_level_once uses that callback to let a bomb watch and two simulated
 * players see the same game state. What the watch and the winner gathered is copied out once the
 * loop has ended.
 */
#include "tools/levelplay/level_match.h"

#include "common/video_services.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/level_start.h"
#include "game/match/match_state.h"
#include "game/match/play_loop.h"
#include "game/rules/game_state.h"
#include "game/rules/level_loader.h"
#include "game/rules/random.h"
#include "tools/levelplay/bomb_watch.h"
#include "tools/levelplay/headless_typing.h"

LevelFiles open_level_files(const std::filesystem::path& level_dat)
{
    LevelFiles files;
    // A failed fopen leaves the pointer empty, and unique_ptr skips its deleter then, so fclose is
    // not reached with null.
    files.levels.reset(std::fopen(level_dat.c_str(), "rb"));
    files.pictures.reset(std::fopen((level_dat.parent_path() / "prim.pic").c_str(), "rb"));
    return files;
}

LevelRun run_level(const LevelFiles& files, int level_index, uint16_t seed, const Look& look, const KeyTable& keys)
{
    HeadlessBackend::Options options;
    options.end_tick = UINT32_MAX;
    HeadlessBackend backend(options);
    boot_machine(backend);
    set_video_mode(MODE_GRAPHICS);
    // The game state holds the picture and glyph buffers: too big for the stack of every caller.
    const auto gs = std::make_unique<GameState>();
    gs->level_file = files.levels.get();
    gs->prim_file = files.pictures.get();
    gs->keys = keys;
    seed_random(*gs, seed);
    MatchState ms;
    ms.level_index = static_cast<int16_t>(level_index);
    ms.level_count = static_cast<int16_t>(level_count(gs->level_file));
    install_keyboard_handler(*gs);
    start_level(*gs, ms);
    // Taken after start_level, so neither booting nor the level start counts as playing time.
    const uint32_t first_tick = backend.ticks();
    backend.observe([&](HeadlessBackend& b) {
        // The limit comes to 16380 ticks. The exception leaves the play loop from inside a poll
        // and is caught below, where the outcome becomes OUTCOME_NONE.
        if (b.ticks() - first_tick > MOST_LEVEL_TICKS) {
            throw ProgramEnd{0};
        }
        look(b, *gs);
    });
    try {
        play_level(*gs, ms);
    } catch (const ProgramEnd&) {
        ms.level_outcome = OUTCOME_NONE;
    }
    remove_keyboard_handler();
    return {ms.level_outcome, static_cast<int>(backend.ticks() - first_tick)};
}

LevelPlay play_level_once(const LevelFiles& files, int level_index, uint16_t seed)
{
    std::array<SimulatedPlayer, 2> players = {SimulatedPlayer(0, PLAYER_KEYS[0]), SimulatedPlayer(1, PLAYER_KEYS[1])};
    BombWatch watch;
    const LevelRun run = run_level(files, level_index, seed, [&](HeadlessBackend& b, const GameState& gs) {
        // The watch looks before this poll's keys are typed.
        watch_bombs(watch, gs);
        for (SimulatedPlayer& player : players) {
            type_keys(b, player, gs);
        }
    });
    LevelPlay play;
    play.outcome = run.outcome;
    if (play.outcome == OUTCOME_LEFT_CLEARED || play.outcome == OUTCOME_RIGHT_CLEARED) {
        // The outcome doubles as an index, which needs OUTCOME_RIGHT_CLEARED to follow
        // OUTCOME_LEFT_CLEARED directly.
        const SimulatedPlayer& winner = players[play.outcome - OUTCOME_LEFT_CLEARED];
        play.winner_pieces = winner.pieces();
        play.winner_shapes = winner.shapes();
    }
    play.square_fires = watch.fires;
    play.kind_fires = watch.kind_fires;
    play.ticks = run.ticks;
    return play;
}

std::vector<LevelSquare> level_bonus_squares(const LevelBytes& level)
{
    std::vector<LevelSquare> squares;
    for (int row = 0; row < LEVEL_ROWS; ++row) {
        for (int column = 0; column < LEVEL_COLUMNS; ++column) {
            // The record has its own row order, so the row from the top is converted first.
            const uint8_t value = level[level_cell_index(well_row_of_record_row(row), column)];
            if (value >= BONUS_FIRST) {
                squares.push_back({column, row, value});
            }
        }
    }
    return squares;
}
