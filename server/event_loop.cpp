/*
 * Wraps a libev loop so that descriptors, timers and end-of-pass work all reach plain callbacks on
 * the thread that runs it. Each registration is a heap object holding the libev watcher and its
 * callback; the watcher's data pointer leads back to that object, and a small static function
 * makes the call. libev keeps the watchers' addresses, so the objects must stay where they are
 * until stopped, which is why the vectors hold pointers.
 */
#include "server/event_loop.h"

#include <ev.h>

#include <algorithm>
#include <chrono>

struct EventLoop::Watch {
    ev_io io{};
    int descriptor = -1;
    Callback readable;
};

struct EventLoop::Timer {
    ev_timer timer{};
    Callback due;
};

struct EventLoop::Pass {
    ev_prepare prepare{};
    Callback done;
};

struct EventLoop::Wake {
    ev_async async{};
};

namespace {

void on_readable(struct ev_loop*, ev_io* io, int)
{
    static_cast<EventLoop::Watch*>(io->data)->readable();
}

void on_due(struct ev_loop*, ev_timer* timer, int)
{
    static_cast<EventLoop::Timer*>(timer->data)->due();
}

// libev runs its prepare watchers just before it blocks, that is after every callback of the pass
// before: the end of that pass.
void on_pass_done(struct ev_loop*, ev_prepare* prepare, int)
{
    static_cast<EventLoop::Pass*>(prepare->data)->done();
}

// It only makes the loop look again; run() then sees why.
void on_wake(struct ev_loop*, ev_async*, int) {}

}  // namespace

EventLoop::EventLoop()
{
    // The environment chooses no backend of its own for a server.
    loop_ = ev_loop_new(unsigned(EVBACKEND_EPOLL) | unsigned(EVFLAG_NOENV));
    // Without a loop wake_ stays null too, so callers must ask ready() before using anything else.
    if (loop_ == nullptr) {
        return;
    }
    wake_ = std::make_unique<Wake>();
    ev_async_init(&wake_->async, on_wake);
    ev_async_start(loop_, &wake_->async);
    // The wake alone does not keep the loop running.
    ev_unref(loop_);
}

EventLoop::~EventLoop()
{
    if (loop_ == nullptr) {
        return;
    }
    for (const auto& watch : watches_) {
        ev_io_stop(loop_, &watch->io);
    }
    for (const auto& timer : timers_) {
        ev_timer_stop(loop_, &timer->timer);
    }
    for (const auto& pass : passes_) {
        // Starting this watcher was followed by an ev_unref, and stopping it drops a reference
        // again, so one is given back first to keep libev's count balanced. Descriptors and timers
        // kept theirs and need none.
        ev_ref(loop_);
        ev_prepare_stop(loop_, &pass->prepare);
    }
    ev_ref(loop_);
    ev_async_stop(loop_, &wake_->async);
    ev_loop_destroy(loop_);
}

void EventLoop::watch(int descriptor, Callback readable)
{
    auto watch = std::make_unique<Watch>();
    watch->descriptor = descriptor;
    watch->readable = std::move(readable);
    ev_io_init(&watch->io, on_readable, descriptor, EV_READ);
    watch->io.data = watch.get();
    ev_io_start(loop_, &watch->io);
    watches_.push_back(std::move(watch));
}

void EventLoop::forget(int descriptor)
{
    const auto of = [descriptor](const std::unique_ptr<Watch>& watch) { return watch->descriptor == descriptor; };
    for (const auto& watch : watches_) {
        if (of(watch)) {
            // Stopped before the erase below frees it, or libev would be left with a pointer to
            // freed memory. Every watch on the descriptor goes; an unknown descriptor changes
            // nothing.
            ev_io_stop(loop_, &watch->io);
        }
    }
    watches_.erase(std::remove_if(watches_.begin(), watches_.end(), of), watches_.end());
}

void EventLoop::every(uint64_t period_ms, Callback due)
{
    auto timer = std::make_unique<Timer>();
    timer->due = std::move(due);
    // libev counts in seconds: 5 ms becomes 0.005, used both as the first delay and as the repeat.
    const double period_s = static_cast<double>(period_ms) / 1000.0;
    ev_timer_init(&timer->timer, on_due, period_s, period_s);
    timer->timer.data = timer.get();
    ev_timer_start(loop_, &timer->timer);
    timers_.push_back(std::move(timer));
}

void EventLoop::after_each_pass(Callback done)
{
    auto pass = std::make_unique<Pass>();
    pass->done = std::move(done);
    ev_prepare_init(&pass->prepare, on_pass_done);
    pass->prepare.data = pass.get();
    ev_prepare_start(loop_, &pass->prepare);
    // A pass that only ends keeps nothing running by itself.
    ev_unref(loop_);
    passes_.push_back(std::move(pass));
}

void EventLoop::run(const volatile std::sig_atomic_t& stopping)
{
    while (stopping == 0) {
        // One pass, which may block until something happens; stopping is looked at only between
        // passes, hence the need for wake().
        ev_run(loop_, EVRUN_ONCE);
    }
}

void EventLoop::serve_ready() { ev_run(loop_, EVRUN_NOWAIT); }

// ev_async_send may be called from a signal handler or another thread, unlike the other libev
// calls here. Several wakes before a pass may merge into one.
void EventLoop::wake() { ev_async_send(loop_, &wake_->async); }

uint64_t EventLoop::now_ms()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}
