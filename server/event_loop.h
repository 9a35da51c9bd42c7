#pragma once
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct ev_loop;

// The server's one event loop, on epoll (libev): every descriptor the server waits on and every
// timer it keeps, ENet's sockets, libwebsockets' connections (given this loop as their own) and
// whatever else the server grows, all served by one thread, so that the relay needs no lock.
// Waiting costs the same however many descriptors there are, and a pass serves only those that
// have something to read.
class EventLoop {
public:
    using Callback = std::function<void()>;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // False where the system gave no loop (no epoll); nothing else works then.
    bool ready() const { return loop_ != nullptr; }
    // Calls back whenever the descriptor has something to read, until forget(descriptor).
    void watch(int descriptor, Callback readable);
    void forget(int descriptor);
    // Calls back every period_ms, the first a period from now.
    void every(uint64_t period_ms, Callback due);
    // Calls back at the end of each pass, after everything that woke the loop was served: what a
    // pass queued to send goes out once, together.
    void after_each_pass(Callback done);

    // Serves until stopping is set; wake() from a signal handler makes it look at once.
    void run(const volatile std::sig_atomic_t& stopping);
    // Serves what is ready now, without waiting (the fuzz target's look).
    void serve_ready();
    void wake();

    // The milliseconds of a steady clock, for every callback's "now".
    static uint64_t now_ms();
    // libev's own loop, for libwebsockets to run in.
    ev_loop* native() const { return loop_; }

    struct Watch;
    struct Timer;
    struct Pass;

private:
    ev_loop* loop_ = nullptr;
    std::vector<std::unique_ptr<Watch>> watches_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Pass>> passes_;
    struct Wake;
    std::unique_ptr<Wake> wake_;
};
