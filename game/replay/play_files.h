#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "game/replay/recording_file.h"

// A file of the play directory as a recording names it: whether it is there, its length and hash.
// A directory or anything else that is no ordinary file counts as absent, as the game takes it.
FileStamp stamp_file(const char* name);
// The whole file when it is an ordinary file of at most MAX_KEPT_FILE bytes.
std::optional<std::vector<uint8_t>> read_small_file(const char* name);
