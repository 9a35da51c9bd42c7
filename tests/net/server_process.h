#pragma once
#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

// pairfall-server on 127.0.0.1 at a free port, for one test: started and waited for until it
// listens, ended (and its exit status kept) when the test is done.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& arguments = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool listening() const { return listening_; }
    uint16_t port() const { return port_; }
    bool running() const;
    // Ends it with the signal; its exit status (-1 where it did not end by itself within a few seconds).
    int stop(int signum = SIGTERM);
    // Ends it with SIGKILL at once, as a crash would, without a word to anyone.
    void kill_now();
    // What it wrote on standard error so far.
    std::string errors() const;

private:
    mutable pid_t pid_ = -1;
    uint16_t port_ = 0;
    bool listening_ = false;
    std::string errors_file_;
    mutable int status_ = -1;
};

// A port of 127.0.0.1 that is free for UDP and TCP both at this moment.
uint16_t free_udp_and_tcp_port();
