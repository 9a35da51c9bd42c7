#include "common/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void say_cannot_open(const char* name)
{
    unopened_line = std::string("Can't open file ") + name;
    print_line(unopened_line);
}

const std::string& cannot_open_line() { return unopened_line; }
