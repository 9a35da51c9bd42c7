#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/replay/recording_file.h"

// A file of the play directory as a recording names it: whether it is there, its length and hash.
// A directory or anything else that is no ordinary file counts as absent, as the game takes it.
FileStamp stamp_file(const char* name);
// Where the game reads one of RECORDED_FILES: the read-only data files of an installed game come
// from its data directory, the others from the play directory.
std::string recorded_file_path(size_t file);
