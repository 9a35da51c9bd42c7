#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/rating/rating_desk.h"

// The rating desk off the relay's event loop: a check takes milliseconds to seconds (a process
// started, a whole match replayed, a database written), and the relay must never wait for one.
// Matches to rate are handed to one worker thread, which alone uses the desk and its store; each
// answer comes back by a queue that the loop takes from when the worker's descriptor (an eventfd)
// is readable, or at its next look, without ever blocking on the worker.
//
// Bounded: at most most_waiting matches wait for their check; one more is answered at once that
// the server is too busy, and nothing of it is checked.
class RatingWorker {
public:
    using Ticket = uint64_t;
    struct Done {
        Ticket ticket = 0;
        DeskAnswer answer;
        // The list after the match, as its store has it, for both players to be shown.
        std::vector<ListEntry> list;
    };
    // now_ms gives the steady clock the desk's per-address budgets count by.
    RatingWorker(RatingDesk& desk, RatingStore& store, std::function<uint64_t()> now_ms, size_t most_waiting = 64);
    ~RatingWorker();
    RatingWorker(const RatingWorker&) = delete;
    RatingWorker& operator=(const RatingWorker&) = delete;

    // Hands a match to the worker; its answer comes back under the ticket. Never blocks on a check.
    Ticket submit(MatchReport report);
    // The answers that are ready, in the order they were finished; never blocks on a check.
    std::vector<Done> take_done();
    // Readable while answers wait to be taken; for an event loop that polls descriptors.
    int wake_fd() const { return wake_fd_; }
    // Matches handed in and not yet answered.
    size_t pending() const;

    static constexpr const char* BUSY = "the server is checking too many matches: try again later";
    // The entries of the list sent after a rated match: what the game's rating file holds.
    static constexpr size_t LIST_ENTRIES = 999;

private:
    void work();

    RatingDesk& desk_;
    RatingStore& store_;
    std::function<uint64_t()> now_ms_;
    size_t most_waiting_;
    int wake_fd_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable wanted_;
    std::deque<std::pair<Ticket, MatchReport>> waiting_;
    std::vector<Done> done_;
    size_t checking_ = 0;
    bool stopping_ = false;
    Ticket next_ticket_ = 1;
    std::thread thread_;
};
