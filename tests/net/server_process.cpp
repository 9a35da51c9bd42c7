/*
 * Runs the server binary as a child process, waits for its first line of output to learn whether
 * it listens, and keeps its standard error in a temporary file. A status_ of -1 means that its end
 * has not been collected yet; running(), stop() and kill_now() check this before they wait or
 * signal, because the system may reuse a collected pid.
 */
#include "server_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "free_port.h"

namespace {

bool bindable(int type, uint16_t port)
{
    const int fd = socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool free = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return free;
}

}  // namespace

// Gives 0 when a hundred tries found no UDP port that TCP could bind too.
uint16_t free_udp_and_tcp_port()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const uint16_t port = free_udp_port();
        if (bindable(SOCK_STREAM, port)) {
            return port;
        }
    }
    return 0;
}

ServerProcess::ServerProcess(const std::vector<std::string>& arguments)
{
    port_ = free_udp_and_tcp_port();
    char pattern[] = "/tmp/pairfall-server-errors-XXXXXX";
    const int errors = mkstemp(pattern);
    errors_file_ = pattern;
    int out[2] = {-1, -1};
    if (pipe(out) != 0) {
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        dup2(errors, 2);
        close(out[0]);
        std::vector<std::string> words = {PAIRFALL_SERVER_BINARY, "--bind", "127.0.0.1", "--port", std::to_string(port_)};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // The pointers are taken after the last insert, since growth of words would move the
        // strings.
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and buffers copied from the
        // test process.
        _exit(127);
    }
    // With this end still open here, the read below would never see the pipe end if the child died
    // silent.
    close(out[1]);
    close(errors);
    // It says that it listens once both doors are open.
    std::string said;
    char buffer[256];
    ssize_t got = 0;
    while (said.find('\n') == std::string::npos && (got = read(out[0], buffer, sizeof buffer)) > 0) {
        said.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    listening_ = said.find("listening") != std::string::npos;
}

bool ServerProcess::running() const
{
    int status = 0;
    if (pid_ > 0 && status_ == -1 && waitpid(pid_, &status, WNOHANG) == pid_) {
        // A death by signal is kept as 128 plus its number: SIGKILL, 9, gives 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return pid_ > 0 && status_ == -1;
}

int ServerProcess::stop(int signum)
{
    if (pid_ <= 0 || status_ != -1) {
        return status_;
    }
    kill(pid_, signum);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Marks the process as ended, which -1 would not; this call returns -1, a later one -2.
    status_ = -2;
    return -1;
}

void ServerProcess::kill_now()
{
    if (pid_ > 0 && status_ == -1) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        status_ = 128 + SIGKILL;
    }
}

ServerProcess::~ServerProcess()
{
    // The server can write to its errors file until it ends, so it is stopped before the file
    // goes.
    stop();
    std::remove(errors_file_.c_str());
}

std::string ServerProcess::errors() const
{
    std::ifstream in(errors_file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
