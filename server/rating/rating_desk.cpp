/*
 * Decides whether a reported match is rated, and has it replayed by a checker in a child process.
 * rate() goes from cheap tests to costly ones: secrets, sizes, the budget of both addresses, then
 * the check, the names and the store. A check that fails to start or times out ends like a verdict
 * that disagrees: nothing is rated, and the recording is kept while there is room. rate() blocks
 * for the whole check and takes no lock around budgets_, so only one thread at a time may call it.
 */
#include "server/rating/rating_desk.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iterator>
#include <cstdio>
#include <ctime>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t HOUR_MS = 3'600'000;
// encode_check_verdict writes at most 4 + 1 + 2 + 200 + 18 + 26 + 8 = 259 bytes, so anything past
// this is no verdict.
constexpr size_t MOST_VERDICT_BYTES = 512;

uint64_t steady_ms()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// agrees stays false, which sends rate() down the same path as a disputed match.
CheckVerdict not_checked(const char* reason)
{
    CheckVerdict verdict;
    verdict.reason = reason;
    return verdict;
}

}  // namespace

RatingDesk::RatingDesk(RatingStore& store, fs::path checker, fs::path data_dir, fs::path kept_dir,
                       const DeskLimits& limits)
    : store_(store), checker_(std::move(checker)), data_dir_(std::move(data_dir)), kept_dir_(std::move(kept_dir)),
      limits_(limits)
{
}

// Both addresses are asked before either pays, so a match refused for one side costs the other
// nothing.
bool RatingDesk::within_budget(const MatchReport& report, uint64_t now_ms)
{
    if (budgets_.size() > limits_.most_addresses) {
        // Only full buckets are dropped, since a partly spent one still limits its address. The
        // map may therefore stay above most_addresses.
        for (auto it = budgets_.begin(); it != budgets_.end();) {
            it = it->second.full(now_ms) ? budgets_.erase(it) : std::next(it);
        }
    }
    // These pointers are held across the next try_emplace, so budgets_ has to be a map whose
    // elements stay in place when another is added.
    std::vector<TokenBucket*> buckets;
    for (const SideReport& side : report.sides) {
        const auto at =
            budgets_.try_emplace(side.address, limits_.rated_burst, limits_.rated_per_hour, HOUR_MS, now_ms).first;
        if (at->second.empty(now_ms)) {
            return false;
        }
        // Two players at one address share a bucket and pay one token, not two.
        if (buckets.empty() || buckets.front() != &at->second) {
            buckets.push_back(&at->second);
        }
    }
    for (TokenBucket* bucket : buckets) {
        bucket->take(1, now_ms);
    }
    return true;
}

DeskAnswer RatingDesk::rate(const MatchReport& report, uint64_t now_ms)
{
    DeskAnswer answer;
    for (const SideReport& side : report.sides) {
        if (const std::string fault = secret_fault(side.secret); !fault.empty()) {
            answer.reason = fault;
            return answer;
        }
    }
    if (report.recording.size() > MAX_CHECKED_RECORDING || report.levels.size() > MAX_CHECKED_LEVELS) {
        answer.reason = "the match is larger than any match";
        return answer;
    }
    // Comes after the tests above so that a match they turn away costs no token. From here on the
    // token is spent, whatever the check says.
    if (!within_budget(report, now_ms)) {
        answer.reason = "too many rated matches from this address: wait a while";
        return answer;
    }
    const CheckVerdict verdict =
        check({report.recording, report.levels, {report.sides[0].end, report.sides[1].end}});
    if (!verdict.agrees) {
        answer.reason = verdict.reason;
        keep(report, verdict.reason);
        return answer;
    }
    MatchToRate match;
    for (int side = 0; side < 2; ++side) {
        // The names come from the replay, as the reports carry none. The store is handed only the
        // hash of each secret.
        match.names[side] = verdict.result.names[side];
        match.secrets[side] = hash_secret(report.sides[side].secret);
        if (const std::string fault = name_fault(match.names[side]); !fault.empty()) {
            answer.reason = fault;
            return answer;
        }
    }
    match.score = verdict.result.score;
    match.start_rating = report.start_rating;
    std::variant<RatingChange, std::string> rated = store_.rate(match);
    if (const std::string* refused = std::get_if<std::string>(&rated)) {
        answer.reason = *refused;
        return answer;
    }
    answer.rated = true;
    answer.result = verdict.result;
    answer.change = std::get<RatingChange>(rated);
    return answer;
}

void RatingDesk::keep(const MatchReport& report, const std::string& reason)
{
    std::fprintf(stderr, "pairfall-server: a rated match of %s and %s is not rated: %s\n",
                 report.sides[0].address.c_str(), report.sides[1].address.c_str(), reason.c_str());
    std::error_code error;
    fs::create_directories(kept_dir_, error);
    // Each entry of the directory counts, whatever its kind, so once most_kept is reached nothing
    // more is kept until some are removed.
    size_t kept = 0;
    for (auto it = fs::directory_iterator(kept_dir_, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        ++kept;
    }
    if (error || kept >= limits_.most_kept) {
        std::fprintf(stderr, "pairfall-server: its recording is not kept: %s\n",
                     error ? error.message().c_str() : "enough are kept already");
        return;
    }
    const fs::path file =
        kept_dir_ / ("disputed-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(::getpid()) + "-" +
                     std::to_string(kept_++) + ".pfr");
    // The x makes fopen fail when the file exists, so an earlier recording is not overwritten.
    std::FILE* out = std::fopen(file.c_str(), "wbx");
    if (out == nullptr) {
        return;
    }
    const bool written = std::fwrite(report.recording.data(), 1, report.recording.size(), out) == report.recording.size();
    // fclose stands first so that the file is closed after a short write too. Its result matters
    // because buffered bytes may fail to reach the disk only then; a partial file is removed.
    if (std::fclose(out) != 0 || !written) {
        fs::remove(file, error);
        return;
    }
    std::fprintf(stderr, "pairfall-server: its recording is kept as %s\n", file.c_str());
}

// The checker in a process of its own: the request written to it and the verdict read back over one
// socket, within the wall time; past it, or past its processor time or memory, it is killed and the
// match is not rated.
CheckVerdict RatingDesk::check(const CheckRequest& request) const
{
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return not_checked("the server could not start its check");
    }
    // Both strings are made before the fork. The server has several threads, and a child that
    // allocated memory could hang on a lock that another thread held at the fork.
    const std::string checker = checker_.string();
    const std::string data = data_dir_.string();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return not_checked("the server could not start its check");
    }
    if (pid == 0) {
        // Set in the child, so that the limits bind the checker and not the server.
        const rlimit cpu{limits_.check_cpu_s, limits_.check_cpu_s};
        const rlimit memory{limits_.check_memory_bytes, limits_.check_memory_bytes};
        ::setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
        // A checker built with the address sanitizer reserves terabytes it never uses.
        ::setrlimit(RLIMIT_AS, &memory);
#else
        (void)memory;
#endif
        ::dup2(ends[1], STDIN_FILENO);
        ::dup2(ends[1], STDOUT_FILENO);
        // Nothing of the server's (its sockets, its database) reaches the checker.
        ::close_range(STDERR_FILENO + 1, ~0u, 0);
        ::execl(checker.c_str(), checker.c_str(), data.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    // The server's copy of the child's end is closed by now; while it stayed open, the checker's
    // exit would not show as the end of the stream.
    const int fd = ends[0];
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const std::vector<uint8_t> out = encode_check_request(request);
    std::vector<uint8_t> in;
    size_t sent = 0;
    bool timed_out = false;
    bool closed = false;
    const uint64_t deadline_ms = steady_ms() + limits_.check_ms;
    // Sending and receiving share one loop, so a checker that writes before it has read everything
    // cannot leave both sides stuck on full buffers. One deadline covers both.
    while (!closed) {
        const uint64_t now = steady_ms();
        if (now >= deadline_ms) {
            timed_out = true;
            break;
        }
        // POLLOUT is asked for only while something is left to send; otherwise a writable socket
        // would wake poll at once, over and over, until the verdict came.
        pollfd watched{fd, static_cast<short>(POLLIN | (sent < out.size() ? POLLOUT : 0)), 0};
        // The wait is worked out anew each round: of 5000 ms with 1200 gone, 3800 remain. An
        // interrupted poll goes round again and still meets the deadline.
        if (::poll(&watched, 1, static_cast<int>(deadline_ms - now)) < 0) {
            continue;
        }
        if (sent < out.size() && (watched.revents & POLLOUT) != 0) {
            // With MSG_NOSIGNAL, sending to a checker that has exited gives an error here instead
            // of a SIGPIPE that would end the server.
            const ssize_t wrote = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (wrote > 0) {
                sent += static_cast<size_t>(wrote);
                if (sent == out.size()) {
                    ::shutdown(fd, SHUT_WR);
                }
            }
        }
        if ((watched.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            uint8_t buffer[MOST_VERDICT_BYTES];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                in.insert(in.end(), buffer, buffer + got);
                // Stops a checker that writes without end; with a buffer of 512 bytes, in holds at
                // most 1024.
                closed = in.size() > MOST_VERDICT_BYTES;
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                closed = true;
            }
        }
    }
    ::close(fd);
    ::kill(pid, SIGKILL);
    // Reaps the child, which would otherwise stay as a zombie. Until this call its pid cannot be
    // reused, so the kill just before cannot hit another process even if the checker had already
    // exited.
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (timed_out) {
        return not_checked("the check took too long");
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
        return not_checked("the check took too long");
    }
    // The exit code is not consulted: a checker that could not be executed leaves with 127 and
    // writes nothing, and so ends here without a verdict.
    const std::optional<CheckVerdict> verdict = decode_check_verdict(in);
    if (!verdict) {
        return not_checked("the checker gave no verdict");
    }
    return *verdict;
}
