/*
 * Level records reach the wells by way of level_buffer: load_level reads one, settles its
 * undecided squares there and paints both wells from it. Later refills repaint from the same
 * bytes, so the buffer has to stay intact until the next load.
 */
#include "game/rules/level_loader.h"

#include <cstdio>

#include "common/level_record.h"
#include "common/well_cell.h"
#include "game/rules/counters.h"
#include "game/rules/game_state.h"
#include "game/rules/random.h"

void load_level(GameState& gs, int level_index)
{
    std::fseek(gs.level_file, static_cast<long>(level_index) * LEVEL_RECORD_SIZE, SEEK_SET);
    [[maybe_unused]] const size_t bytes = std::fread(gs.level_buffer.data(), 1, LEVEL_RECORD_SIZE, gs.level_file);
    const auto fall_ticks = static_cast<int8_t>(gs.level_buffer[LEVEL_FALL_TICKS_OFFSET]);
    gs.fall_ticks = {fall_ticks, fall_ticks};
    draw_speed(gs);
    // The fills copy the buffer's bytes as they are, so a 108 not replaced by now would enter the
    // wells.
    resolve_indefinite(gs);
    fill_well_from_level(gs, 0);
    fill_well_from_level(gs, 1);
}

void fill_well_from_level(GameState& gs, int player)
{
    for (int record_row = 0; record_row < LEVEL_ROWS; ++record_row) {
        const int row = well_row_of_record_row(record_row);
        for (int column = 0; column < LEVEL_COLUMNS; ++column) {
            redraw_cell(gs, player, column, row, gs.level_buffer[level_cell_index(record_row, column)]);
        }
    }
}

int level_count(std::FILE* level_file)
{
    std::fseek(level_file, 0, SEEK_END);
    // The position stays at the end of the file; load_level seeks from the start before it reads.
    return static_cast<int>(std::ftell(level_file) / LEVEL_RECORD_SIZE);
}

void resolve_indefinite(GameState& gs)
{
    for (int i = 0; i < LEVEL_CELL_BYTES; ++i) {
        if (gs.level_buffer[i] == BONUS_INDEFINITE) {
            gs.level_buffer[i] = static_cast<uint8_t>(BONUS_FIRST + random_below(gs, BONUS_KIND_COUNT));
        }
    }
}
