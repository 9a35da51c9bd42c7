/*
 * Passes matches through the desk one at a time on a single thread, from a queue of reports to a
 * list of answers. One mutex guards both and the counters; it is let go during a check, so that
 * submitting and collecting do not wait for it.
 */
#include "server/rated/rating_worker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <utility>

RatingWorker::RatingWorker(RatingDesk& desk, RatingStore& store, std::function<uint64_t()> now_ms, size_t most_waiting)
    : desk_(desk), store_(store), now_ms_(std::move(now_ms)), most_waiting_(most_waiting),
      wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // Started in the body, once the members that work() uses are set up.
    thread_ = std::thread([this] { work(); });
}

RatingWorker::~RatingWorker()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // What waits is never checked: its players have the server's end as their answer.
        waiting_.clear();
    }
    wanted_.notify_all();
    // work() looks at stopping_ only between checks, so this waits for a check under way to end.
    thread_.join();
    if (wake_fd_ >= 0) {
        ::close(wake_fd_);
    }
}

RatingWorker::Ticket RatingWorker::submit(MatchReport report)
{
    bool busy = false;
    Ticket ticket = 0;
    {
        const std::lock_guard lock(mutex_);
        ticket = next_ticket_++;
        // The match being checked counts too: with a limit of 64, one in check and 63 queued have
        // the next refused. The refusal still gets a ticket and comes back through take_done().
        busy = waiting_.size() + checking_ >= most_waiting_;
        if (busy) {
            Done refused{ticket, {}, {}};
            refused.answer.reason = BUSY;
            done_.push_back(std::move(refused));
        } else {
            waiting_.emplace_back(ticket, std::move(report));
        }
    }
    if (busy) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t wrote = ::write(wake_fd_, &one, sizeof one);
    } else {
        wanted_.notify_one();
    }
    return ticket;
}

std::vector<RatingWorker::Done> RatingWorker::take_done()
{
    uint64_t count = 0;
    // The count is cleared before the answers are taken. An answer that arrives in between causes
    // one needless wakeup; the other order could leave it lying without one.
    [[maybe_unused]] const ssize_t got = ::read(wake_fd_, &count, sizeof count);
    const std::lock_guard lock(mutex_);
    return std::exchange(done_, {});
}

size_t RatingWorker::pending() const
{
    const std::lock_guard lock(mutex_);
    return waiting_.size() + checking_;
}

void RatingWorker::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wanted_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) {
            return;
        }
        auto [ticket, report] = std::move(waiting_.front());
        waiting_.pop_front();
        ++checking_;
        lock.unlock();
        Done done{ticket, desk_.rate(report, now_ms_()), {}};
        if (done.answer.rated) {
            done.list = store_.list(LIST_ENTRIES);
        }
        lock.lock();
        --checking_;
        done_.push_back(std::move(done));
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t wrote = ::write(wake_fd_, &one, sizeof one);
    }
}
