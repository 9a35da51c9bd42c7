#pragma once

// Standard error sent to /dev/null for as long as the object lives. The libraries behind SDL's
// drivers (ALSA, the Wayland client) print many lines of their own while SDL tries a device that
// is not there; the program says in one line what it makes of it instead.
class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_fd_ = -1;
};
