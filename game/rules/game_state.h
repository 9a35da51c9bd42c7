#pragma once
#include <array>
#include <cstdint>
#include <cstdio>

#include "common/glyph_text.h"
#include "common/level_record.h"
#include "game/rules/pictures.h"
#include "game/rules/player_record.h"
#include "game/rules/well_grid.h"

inline constexpr int8_t NO_PLAYER = 2;
inline constexpr uint8_t BOMB_SHAPE = 7;
inline constexpr int KEY_COUNT = 10;
// Byte offsets of well 0, well 1 and the next-piece box: x 16 and x 464 on line 0, x 288 on line 113.
inline constexpr std::array<int16_t, 3> WELL_ORIGINS = {2, 58, 9076};

// Leave play; left player left, rotate, right, down; right player the same; pause.
using KeyTable = std::array<uint8_t, KEY_COUNT>;

// Everything the game's routines share, in one record. The video memory, the BIOS registers, the
// keyboard vector and the BIOS tick count are reached through the platform layer, so they have no
// fields here.
struct GameState {
    std::array<std::array<char, 2>, 2> speed_text{};   // per player: one character and its NUL
    std::array<uint8_t, PICTURE_BUFFER_SIZE> picture_buffer{};
    std::array<PlayerRecord, 2> players{};
    WellGrid wells{};
    KeyTable keys{};
    uint8_t key_slot_1 = 0;
    std::array<int16_t, 2> bombs{};   // bomb pieces still to come, the one in play included
    int8_t reset_well_player = 0;
    uint8_t next_shape = 0;   // shared by both players
    std::array<uint8_t, 2> rotation{};
    uint16_t menu_key = 0;
    std::array<int16_t, 2> piece_column{};
    std::array<int16_t, 2> piece_row{};
    uint8_t key_slot_2 = 0;
    std::array<int8_t, 2> fall_ticks{};
    std::array<int16_t, 3> well_origin = WELL_ORIGINS;
    bool sound_on = false;
    std::array<uint8_t, FONT_FILE_SIZE> glyph_buffer{};
    std::array<uint8_t, 2> shape{};
    uint8_t key_slot_3 = 0;
    std::array<int8_t, 2> copies{};   // further new pieces that repeat the current shape

    // A new piece that found no room where nothing examines the result (level start, a well refilled
    // from the level, an exchange of wells) tops its player out as at a landing: the first such
    // player is noted here, and the play loop ends the level with him topped out at its next check.
    // NO_PLAYER when none; the level start resets it with the other per-level fields.
    int8_t topped_out_player = NO_PLAYER;

    // Held for the whole run.
    std::array<uint8_t, LEVEL_RECORD_SIZE> level_buffer{};
    std::FILE* level_file = nullptr;
    std::FILE* prim_file = nullptr;
    uint32_t random_state = 1;   // the C library's generator before any seed
};
