#pragma once
#include <cstdint>

#include "game/rules/game_state.h"
#include "platform/keyboard/key_sources.h"

// Entries of the key table: leave play, then each player's LEFT, ROTATE, RIGHT and DOWN, then pause.
inline constexpr int KEY_LEAVE = 0;
inline constexpr int KEY_PAUSE = KEY_COUNT - 1;
inline constexpr int KEYS_PER_PLAYER = 4;
enum class PlayerKey : uint8_t { LEFT = 0, ROTATE = 1, RIGHT = 2, DOWN = 3 };
constexpr int key_index(int player, PlayerKey key) { return 1 + KEYS_PER_PLAYER * player + static_cast<int>(key); }
constexpr int player_of_key(int index) { return (index - 1) / KEYS_PER_PLAYER; }
constexpr bool is_player_key(int index) { return index > KEY_LEAVE && index < KEY_PAUSE; }

// The computer presses a well's keys with bytes of its own range, in the order of the table, so
// that the table holds them like any other key and no keyboard key can be one of them.
constexpr uint8_t computer_code(int player, PlayerKey key)
{
    return static_cast<uint8_t>(COMPUTER_FIRST_CODE + key_index(player, key) - 1);
}
static_assert(computer_code(1, PlayerKey::DOWN) == COMPUTER_FIRST_CODE + COMPUTER_CODE_COUNT - 1);

// When the computer plays both wells no one defines a key: Esc leaves play and P pauses.
inline constexpr uint8_t ESC_MAKE_CODE = 0x01;
inline constexpr uint8_t P_MAKE_CODE = 0x19;
