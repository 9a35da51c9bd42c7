#include "common/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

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

std::string directory_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// The rename itself lives in the directory: without this a power cut may bring back the old name.
void sync_directory(const std::string& path)
{
    const int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool replace_file(const char* path, const uint8_t* bytes, size_t size)
{
    // A file that nobody may write is kept so on purpose (a level set or a list someone wants to
    // keep as it is); a rename would replace it all the same, even for a user without the right.
    struct stat old_file {};
    const bool exists = ::stat(path, &old_file) == 0;
    if (exists && (old_file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return false;
    }
    std::string temporary = std::string(path) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    // mkstemp makes the file readable by its owner only. The new file gets the old one's
    // permissions; a new data file is as readable as any other.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, exists ? old_file.st_mode & 07777 : 0644 & ~mask);
    const bool written = write_all(fd, bytes, size) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    sync_directory(path);
    return true;
}

bool keep_backup(const char* path, const char* suffix)
{
    const std::string base = std::string(path) + suffix;
    for (int number = 0; number < 1000; ++number) {
        const std::string name = number == 0 ? base : base + "." + std::to_string(number);
        // link() refuses an existing name, so an earlier backup is never overwritten.
        if (::link(path, name.c_str()) == 0) {
            sync_directory(name);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}
