#pragma once
#include <filesystem>
#include <string>

// A PostgreSQL server of the test's own: a cluster made by initdb in a temporary directory, on a
// free port of 127.0.0.1 and a socket in that directory, stopped and removed on destruction
// whatever happened meanwhile. Without the server's programs it is not started and says so.
class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Empty when it runs; else why not, in one line.
    const std::string& missing() const { return missing_; }
    // The connection string of its database.
    std::string url() const;
    // Stopped at once, as a crash stops it, and started again on the same files.
    bool restart();

private:
    bool run(const std::string& command) const;

    std::filesystem::path bin_;
    std::filesystem::path dir_;
    uint16_t port_ = 0;
    bool started_ = false;
    std::string missing_;
};
