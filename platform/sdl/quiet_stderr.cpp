/*
 * Points standard error's descriptor at /dev/null on construction and back at a saved duplicate on
 * destruction.
 */
#include "platform/sdl/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

QuietStderr::QuietStderr()
{
    std::fflush(stderr);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0) {
        return;
    }
    saved_fd_ = dup(STDERR_FILENO);
    if (saved_fd_ >= 0) {
        dup2(null_fd, STDERR_FILENO);
    }
    close(null_fd);
}

QuietStderr::~QuietStderr()
{
    if (saved_fd_ >= 0) {
        // Text still buffered has to go to /dev/null before the descriptor is put back.
        std::fflush(stderr);
        dup2(saved_fd_, STDERR_FILENO);
        close(saved_fd_);
    }
}
