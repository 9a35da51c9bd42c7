#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Rewrites a data file so that a crash, a full disk or a failed write at any moment leaves either the
// old file or the new one whole, never a short or mixed one: the bytes go to a temporary file in the
// same directory, are flushed to the disk, and the temporary file is renamed over the old one, whose
// permissions it keeps. A symbolic link is followed: the file it names is replaced and the link stays.
//
// Every rewrite holds the lock of the file's directory from before it reads the old file until the
// new one is in place, so two programs rewriting files there at once (two games in one play
// directory, or the game and the editor) take turns instead of losing each other's update. The
// temporary file has one fixed name, so one left behind by a killed program is replaced by the next
// rewrite instead of piling up.
class FileRewrite {
public:
    // Waits until no other rewrite holds the lock.
    explicit FileRewrite(const char* path);
    ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    bool locked() const { return lock_ >= 0; }
    // The file that is rewritten: path, or the file its links lead to.
    const std::string& target() const { return target_; }
    // False when the new contents could not be written, or when this user may not write the old
    // file (or nobody may); the old file is then untouched.
    bool replace(const uint8_t* bytes, size_t size) const;

private:
    std::string target_;
    int lock_ = -1;
};

// One whole rewrite: takes the lock, replaces the file, lets the lock go.
bool replace_file(const char* path, const uint8_t* bytes, size_t size);
// Keeps a copy of a file under another name in the same directory (path + suffix, a number added when
// that name is taken), so that a file about to be thrown away is never lost. A file already kept with
// the same contents is not kept again. False when it could not be kept.
bool keep_backup(const char* path, const char* suffix);
