#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// A redis-server of the test's own: on a free port of 127.0.0.1, its files in a temporary
// directory, keeping nothing on disk, killed and removed on destruction (and by the system when
// the test's process dies first). Without the program it is not started and says so.
class RedisServer {
public:
    RedisServer();
    ~RedisServer();
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    // Empty when it runs; else why not, in one line.
    const std::string& missing() const { return missing_; }
    uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Killed as a crash kills it, and started again empty on the same port.
    bool restart();
    // Stopped where it stands (SIGSTOP): connections stay open and nothing is answered; and let go on.
    void pause();
    void resume();
    // The value of a key; nothing when it has none or the server does not answer.
    std::optional<std::string> get(const std::string& key) const;
    // Sets a key as another server would; whether it was set.
    bool set(const std::string& key, const std::string& value) const;

private:
    bool start();
    void kill_now();

    std::filesystem::path dir_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
    std::string missing_;
};
