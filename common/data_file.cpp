#include "common/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/system_services.h"

namespace {

std::string unopened_line;

}  // namespace

std::FILE* open_data_file(const char* name, const char* mode)
{
    const int access = std::strchr(mode, '+') != nullptr ? O_RDWR : O_RDONLY;
    // Without O_NONBLOCK the open of a pipe would wait for a writer before we could look at it.
    const int fd = ::open(name, access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, mode);
    if (file == nullptr) {
        ::close(fd);
    }
    return file;
}

std::optional<std::vector<uint8_t>> read_data_file(const char* name, size_t max_bytes)
{
    std::FILE* file = open_data_file(name, "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(::fileno(file), &status) == 0 && static_cast<uint64_t>(status.st_size) > max_bytes) {
        std::fclose(file);
        errno = EFBIG;
        return std::nullopt;
    }
    // A byte more than the file held when looked at, to see whether it grew meanwhile.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(status.st_size, max_bytes)) + 1);
    size_t got = 0;
    for (;;) {
        got += std::fread(bytes.data() + got, 1, bytes.size() - got, file);
        // The end, a failure, or past the bound.
        if (got < bytes.size() || got > max_bytes) {
            break;
        }
        bytes.resize(std::min(bytes.size() * 2, max_bytes + 1));
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        errno = EIO;
        return std::nullopt;
    }
    if (got > max_bytes) {
        errno = EFBIG;
        return std::nullopt;
    }
    bytes.resize(got);
    return bytes;
}

void say_cannot_open(const char* name)
{
    unopened_line = std::string("Can't open file ") + name;
    print_line(unopened_line);
}

const std::string& cannot_open_line() { return unopened_line; }
