#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

#include "game/net/input_delay.h"
#include "game/net/lockstep.h"
#include "platform/machine.h"

// The machine of a network match: another backend (the window, or the headless machine of the
// tests) drives it as always, but what that backend's sources push into the input stream does not
// reach the machine at once. It is stamped with the tick at which it takes effect, a few ticks
// ahead (the input delay), and sent through the lockstep; at the start of that tick it enters the
// stream of both machines, the host's inputs before the guest's. The stream's clock moves by fixed
// steps on both machines, and before it may enter a tick both sides' inputs for that tick must be
// there: so both machines run the same program on the same events at the same points.
//
// The stream starts with the host's first tick and date, so that both deal the same pieces. The
// guest's keys reach both machines as the other machine's keys (InputKind::REMOTE_KEY), codes of
// their own on the keyboard line.
class LockstepBackend : public Backend {
public:
    using StateHash = std::function<uint64_t()>;

    LockstepBackend(Backend& inner, Lockstep& lockstep, StreamStart start, StateHash state_hash);

    void attach(Machine& machine) override;
    void poll() override;
    void pass_time_ns(uint64_t ns) override;

    // The most real time the clock stood waiting for the other side.
    uint64_t longest_stall_ns() const { return longest_stall_ns_; }
    uint32_t delay_ticks() const { return lockstep_.delay_ticks(); }

private:
    void take_local(const InputEvent& event);
    void before_point(uint64_t ns);
    void wait_for_other_side(uint32_t tick);
    void follow_link();

    Backend& inner_;
    Lockstep& lockstep_;
    StreamStart start_;
    StateHash state_hash_;
    Machine* machine_ = nullptr;
    InputDelay delay_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    uint64_t longest_stall_ns_ = 0;
    uint32_t shown_watchers_ = 0;
};
