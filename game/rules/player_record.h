#pragma once
#include <cstdint>

// A player as the rating list knows him: 24 bytes, carried between the rating file and the match.
struct PlayerRecord {
    char name[14] = {};   // up to 13 characters in code page 866, then zero bytes
    int16_t entry_index = 0;   // position of the player's entry in the rating file
    int16_t rating = 0;
    int16_t reserved[3] = {};   // carried unchanged
};
static_assert(sizeof(PlayerRecord) == 24);
