#include "common/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/data_file.h"

namespace {

constexpr const char* TEMPORARY_SUFFIX = ".tmp";
// As many links as the system itself follows before it gives up on a loop.
constexpr int MOST_LINKS = 40;
constexpr int MOST_BACKUPS = 1000;
// Far beyond any file of ours that is kept (a list of 999 players is 21 KB); a larger one is read
// by no program of ours, and is not kept either.
constexpr size_t MOST_BACKUP_BYTES = size_t{64} << 20;

bool write_all(int fd, const uint8_t* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// "" for a name in the current directory, else the directory with its closing slash.
std::string directory_prefix(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string directory_of(const std::string& path)
{
    const std::string prefix = directory_prefix(path);
    return prefix.empty() ? "." : prefix;
}

// Where the links lead, also to a file that is not there yet: a rename over the link itself would
// turn it into an ordinary file and leave the file it named behind, no longer updated.
std::string link_target(std::string path)
{
    for (int link = 0; link < MOST_LINKS; ++link) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::string named(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), named.data(), named.size());
        if (length <= 0 || static_cast<size_t>(length) >= named.size()) {
            return path;
        }
        named.resize(static_cast<size_t>(length));
        path = named.front() == '/' ? named : directory_prefix(path) + named;
    }
    return path;
}

// The rename itself lives in the directory: without this a power cut may bring back the old name.
void sync_directory(const std::string& path)
{
    const int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A file that nobody may write is kept so on purpose (a level set or a list someone wants to keep as
// it is); a rename would replace it all the same, even for root. Nor is a file this user may not
// write his to replace, though the directory would let a rename do it: the system says whether he
// may, with his groups and any access list counted.
bool may_write(const std::string& path, const struct stat& info)
{
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool write_new_file(const std::string& path, mode_t mode, const uint8_t* bytes, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::fchmod(fd, mode);
    const bool written = write_all(fd, bytes, size) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

FileRewrite::FileRewrite(const char* path) : target_(link_target(path))
{
    // The directory, not the file: the file is renamed over, and a lock on it would go with the old
    // file while the next program locks the new one.
    lock_ = ::open(directory_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_ < 0) {
        return;
    }
    int locked = 0;
    while ((locked = ::flock(lock_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        ::close(lock_);
        lock_ = -1;
    }
}

FileRewrite::~FileRewrite()
{
    if (lock_ >= 0) {
        ::close(lock_);
    }
}

bool FileRewrite::replace(const uint8_t* bytes, size_t size) const
{
    if (!locked()) {
        return false;
    }
    struct stat old_file {};
    const bool exists = ::stat(target_.c_str(), &old_file) == 0;
    if (exists && !may_write(target_, old_file)) {
        return false;
    }
    // A temporary file of this name was left by a program killed while it wrote: under the lock
    // nobody writes it now.
    const std::string temporary = target_ + TEMPORARY_SUFFIX;
    ::unlink(temporary.c_str());
    // The new file gets the old one's permissions; a new data file is as readable as any other.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = exists ? old_file.st_mode & 07777 : 0644 & ~mask;
    if (!write_new_file(temporary, mode, bytes, size)) {
        return false;
    }
    if (::rename(temporary.c_str(), target_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    sync_directory(target_);
    return true;
}

bool replace_file(const char* path, const uint8_t* bytes, size_t size)
{
    const FileRewrite rewrite(path);
    return rewrite.replace(bytes, size);
}

bool keep_backup(const char* path, const char* suffix)
{
    const std::optional<std::vector<uint8_t>> bytes = read_data_file(path, MOST_BACKUP_BYTES);
    struct stat info {};
    if (!bytes || ::stat(path, &info) != 0) {
        return false;
    }
    // A copy, not a hard link, which not every file system has. A file that could not be replaced
    // after it was kept (a read-only one) is found again at every start, and kept once.
    const std::string base = std::string(path) + suffix;
    std::string free_name;
    for (int number = 0; number < MOST_BACKUPS; ++number) {
        const std::string name = number == 0 ? base : base + "." + std::to_string(number);
        const std::optional<std::vector<uint8_t>> kept = read_data_file(name.c_str(), MOST_BACKUP_BYTES);
        if (kept && *kept == *bytes) {
            return true;
        }
        if (!kept && errno == ENOENT && free_name.empty()) {
            free_name = name;
        }
    }
    // O_EXCL: an earlier backup is never overwritten.
    if (free_name.empty() || !write_new_file(free_name, info.st_mode & 07777, bytes->data(), bytes->size())) {
        return false;
    }
    sync_directory(free_name);
    return true;
}
