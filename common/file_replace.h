#pragma once
#include <cstddef>
#include <cstdint>

// Rewrites a data file so that a crash, a full disk or a failed write at any moment leaves either the
// old file or the new one whole, never a short or mixed one: the bytes go to a temporary file in the
// same directory, are flushed to the disk, and the temporary file is renamed over the old one, whose
// permissions it keeps. False when the new contents could not be written, or when the old file is
// read-only (nobody may write it); the old file is then untouched.
bool replace_file(const char* path, const uint8_t* bytes, size_t size);
// Keeps a file under another name in the same directory (path + suffix, a number added when that name
// is taken), so that a file about to be thrown away is never lost. False when it could not be kept.
bool keep_backup(const char* path, const char* suffix);
