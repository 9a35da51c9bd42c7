#pragma once
#include <cstdint>

// The type byte that opens every packet of a network match (messages.h gives their fields). The
// relay server reads only this byte of a match's packets, to tell the start of a match from its
// inputs, and so shares this one file with the game.
enum class MessageType : uint8_t { HELLO = 1, SETTINGS = 2, FILE = 3, INPUTS = 4, STATE_HASH = 5, BYE = 6 };
