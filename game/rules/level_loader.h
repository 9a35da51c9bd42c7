#pragma once
#include <cstdio>

struct GameState;

// Reads record level_index of the open level.dat into level_buffer, sets and shows both players'
// fall_ticks, resolves the "indefinite" squares and fills both wells from the record, player 0
// first, every cell cleared and then set. A short read is not detected: the rest of the buffer
// keeps what the previous level left there.
void load_level(GameState& gs, int level_index);
// The number of whole records in the open level.dat; bytes after the last one are never read.
int level_count(std::FILE* level_file);
// Every 108 of the record becomes one of the eight bonus kinds, once, in the buffer, so both wells
// get the same square and a refill from the buffer brings the same one back.
void resolve_indefinite(GameState& gs);
// Rows 0..23 of the player's well from level_buffer, bottom record row first, every cell cleared
// and then set: at the level start and when the well goes back to the level's start.
void fill_well_from_level(GameState& gs, int player);
