/*
 * Runs a redis-server as a child process and talks to it through hiredis. The constructor finds
 * the program, makes a directory and picks a port, and leaves its reason in missing_ when a step
 * fails. Starting forks the child and polls until it answers, and a restart reuses the same port
 * and directory. Each get or set opens a connection of its own, so none is left over from before a
 * restart.
 */
#include "redis_server.h"

#include <hiredis/hiredis.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "free_port.h"
#include "server_process.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* REDIS_SERVER = "/usr/bin/redis-server";

}  // namespace

RedisServer::RedisServer()
{
    if (access(REDIS_SERVER, X_OK) != 0) {
        missing_ = std::string("no ") + REDIS_SERVER + " (scripts/install-deps --test installs it)";
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "pairfall-redis-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so the pattern has to be a string of
    // our own.
    if (mkdtemp(pattern.data()) == nullptr) {
        missing_ = "no temporary directory for redis-server";
        return;
    }
    dir_ = pattern;
    port_ = free_udp_and_tcp_port();
    if (!start()) {
        missing_ = "redis-server did not answer on port " + std::to_string(port_) + " (" + (dir_ / "redis.log").string() + ")";
    }
}

RedisServer::~RedisServer()
{
    // The server goes first, so that it no longer writes into the directory being removed.
    kill_now();
    if (!dir_.empty()) {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
}

bool RedisServer::start()
{
    // Taken before the fork so the child can compare. If the parent dies before prctl takes
    // effect, no death signal comes, and a changed parent id is the only sign.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Gone with the test, whatever way the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        std::vector<std::string> words = {REDIS_SERVER, "--port", std::to_string(port_), "--bind", "127.0.0.1",
                                          "--save", "", "--appendonly", "no", "--dir", dir_.string(),
                                          "--logfile", (dir_ / "redis.log").string(), "--daemonize", "no"};
        // These pointers lead into words, which must stay unchanged until execv.
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit keeps the child from running the test program's
        // exit handlers.
        _exit(127);
    }
    // The pauses alone add up to 5 seconds (250 times 20 ms). A failed fork also ends up here,
    // with pid_ at -1, and normally returns false after them.
    for (int attempt = 0; attempt < 250; ++attempt) {
        timeval timeout{0, 200'000};
        if (redisContext* context = redisConnectWithTimeout("127.0.0.1", port_, timeout); context != nullptr) {
            auto* reply = context->err == 0 ? static_cast<redisReply*>(redisCommand(context, "PING")) : nullptr;
            const bool answered = reply != nullptr && reply->type == REDIS_REPLY_STATUS;
            if (reply != nullptr) {
                freeReplyObject(reply);
            }
            redisFree(context);
            if (answered) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void RedisServer::kill_now()
{
    // The check matters: kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Waits until the process is gone, so its port is released before a restart binds it
        // again. SIGKILL ends a paused server too.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

bool RedisServer::restart()
{
    kill_now();
    return start();
}

void RedisServer::pause()
{
    if (pid_ > 0) {
        kill(pid_, SIGSTOP);
    }
}

void RedisServer::resume()
{
    if (pid_ > 0) {
        kill(pid_, SIGCONT);
    }
}

namespace {

// One command on a connection of its own; its answer as a string (a status or a bulk string), or
// nothing.
std::optional<std::string> ask(uint16_t port, const char* format, const std::string& key, const std::string& value = {})
{
    timeval timeout{1, 0};
    redisContext* context = redisConnectWithTimeout("127.0.0.1", port, timeout);
    if (context == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> answer;
    // The connect timeout does not cover commands. A paused server can still have connections
    // accepted by the kernel, and without this limit the command would wait for good.
    if (context->err == 0 && redisSetTimeout(context, timeout) == REDIS_OK) {
        // GET has one placeholder and leaves the value unused. hiredis sends each %s as one
        // argument, so spaces in a value do not split it.
        if (auto* reply = static_cast<redisReply*>(redisCommand(context, format, key.c_str(), value.c_str()));
            reply != nullptr) {
            if (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS) {
                answer.emplace(reply->str, reply->len);
            }
            freeReplyObject(reply);
        }
    }
    redisFree(context);
    return answer;
}

}  // namespace

std::optional<std::string> RedisServer::get(const std::string& key) const { return ask(port_, "GET %s", key); }

bool RedisServer::set(const std::string& key, const std::string& value) const
{
    // The key expires after 30 seconds. No answer compares unequal to OK and so gives false.
    return ask(port_, "SET %s %s EX 30", key, value) == "OK";
}
