/*
 * Runs a private PostgreSQL server for the tests, with its cluster, logs and socket in one
 * temporary directory. The constructor finds the programs, creates the cluster and starts it
 * through restart(); a step that fails leaves its reason in missing_. Shell commands go through
 * run(), which changes user when the process is root, and both the destructor and a background
 * script can stop the server and delete the directory.
 */
#include "postgres_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// The newest of Debian's versions installed.
fs::path postgres_bin()
{
    fs::path found;
    std::error_code error;
    // With the error code passed, a missing directory gives an empty loop instead of an exception,
    // and the empty result tells the constructor that nothing is installed.
    for (const fs::directory_entry& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        if (fs::exists(entry.path() / "bin" / "initdb") && fs::exists(entry.path() / "bin" / "pg_ctl") &&
            (found.empty() || entry.path() > found.parent_path())) {
            found = entry.path() / "bin";
        }
    }
    return found;
}

// Binding to port 0 makes the kernel choose a free port, which getsockname reads back. The result
// is 0 if either call fails.
uint16_t free_tcp_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

}  // namespace

PostgresServer::PostgresServer() : bin_(postgres_bin())
{
    if (bin_.empty()) {
        missing_ = "no PostgreSQL server programs in /usr/lib/postgresql (scripts/install-deps --test installs them)";
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "pairfall-pg-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer. dir_ is set only
    // after it succeeds, because the destructor deletes whatever dir_ names.
    if (::mkdtemp(pattern.data()) == nullptr) {
        missing_ = "no temporary directory for PostgreSQL";
        return;
    }
    dir_ = pattern;
    // The server refuses to run as root: as root, the cluster is the postgres user's.
    if (::geteuid() == 0 && !run("chown postgres: '" + dir_.string() + "'")) {
        missing_ = "the postgres user cannot own " + dir_.string();
        return;
    }
    port_ = free_tcp_port();
    // The log lies beside the data directory, not in it, since initdb refuses a directory that
    // already has files.
    if (!run("'" + (bin_ / "initdb").string() + "' -D '" + (dir_ / "data").string() +
             "' -A trust -U pairfall --no-sync >'" + (dir_ / "initdb.log").string() + "' 2>&1")) {
        missing_ = "initdb failed (" + (dir_ / "initdb.log").string() + ")";
        return;
    }
    started_ = restart();
    if (!started_) {
        missing_ = "pg_ctl could not start the server";
    }
    // A test that dies without its destructors still leaves no server behind: a watcher stops it
    // and removes the cluster once this process is gone.
    const fs::path script = dir_ / "watch.sh";
    std::FILE* file = std::fopen(script.c_str(), "w");
    if (file != nullptr) {
        // The script checks once a second whether /proc still has this process.
        std::fprintf(file, "while [ -d /proc/%d ]; do sleep 1; done\n'%s' -D '%s' -m immediate -w stop\nrm -rf '%s'\n",
                     static_cast<int>(::getpid()), (bin_ / "pg_ctl").c_str(), (dir_ / "data").c_str(), dir_.c_str());
        std::fclose(file);
        const std::string as_user = ::geteuid() == 0 ? "runuser -u postgres -- " : "";
        // setsid and the trailing & detach the watcher, so system() returns at once and the script
        // outlives the test.
        std::system(("setsid " + as_user + "sh '" + script.string() + "' </dev/null >/dev/null 2>&1 &").c_str());
    }
}

PostgresServer::~PostgresServer()
{
    // An empty dir_ means nothing was created. The stop waits for the server to end before its
    // files are removed.
    if (!dir_.empty()) {
        run("'" + (bin_ / "pg_ctl").string() + "' -D '" + (dir_ / "data").string() +
            "' -m immediate -w stop >/dev/null 2>&1");
        std::error_code error;
        fs::remove_all(dir_, error);
    }
}

// Also does the first start, when there is nothing to stop, so the result of the stop is ignored.
// The port and data directory stay the same, which keeps url() valid.
bool PostgresServer::restart()
{
    const std::string pg_ctl = "'" + (bin_ / "pg_ctl").string() + "' -D '" + (dir_ / "data").string() + "'";
    run(pg_ctl + " -m immediate -w stop >/dev/null 2>&1");
    return run(pg_ctl + " -w -t 30 -l '" + (dir_ / "server.log").string() + "' -o \"-p " + std::to_string(port_) +
               " -k '" + dir_.string() + "' -c listen_addresses=127.0.0.1 -c fsync=off\" start >/dev/null 2>&1");
}

std::string PostgresServer::url() const
{
    return "postgresql://pairfall@127.0.0.1:" + std::to_string(port_) + "/postgres?connect_timeout=10";
}

bool PostgresServer::run(const std::string& command) const
{
    // chown needs root's rights, so it alone is not handed to the postgres user.
    const std::string as_user = ::geteuid() == 0 && !command.starts_with("chown") ? "runuser -u postgres -- " : "";
    if (as_user.empty()) {
        return std::system(command.c_str()) == 0;
    }
    // runuser takes one program and its words: the command goes to a shell of that user.
    std::string quoted;
    for (char c : command) {
        // A single quote would end the quoted argument of sh -c, so each becomes '\'': close,
        // escaped quote, open again.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return std::system((as_user + "sh -c '" + quoted + "'").c_str()) == 0;
}
