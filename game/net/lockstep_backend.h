#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

#include "game/net/input_delay.h"
#include "game/net/lockstep.h"
#include "platform/machine.h"

// The machine of a network match: it runs on another backend (the window, or the headless machine
// of the tests) and keeps the machine's clock and inputs to itself. What the backend delivers (keys
// on the keyboard line, words for the BIOS keyboard) does not reach the machine at once: it is
// stamped and sent through the lockstep, and reaches the machine, with the other side's inputs, at
// the tick it was stamped with. The clock is virtual: every poll and wait moves it on by a fixed
// amount, so that both machines see the same program run on the same inputs; it enters a tick only
// when both sides' inputs for that tick are known, and in a window it is held back to real time.
//
// The other side's keys reach the keyboard line as codes of their own (platform/key_code_ranges.h):
// on both machines the host's keys are keys of the keyboard and the guest's are the remote codes,
// so both run the very same inputs. The guest's words for the BIOS keyboard are not delivered:
// the menus are the host's.
class LockstepBackend : public Backend {
public:
    struct Start {
        uint32_t first_tick = 0;
        Date date{};
        bool real_time = true;   // false on the headless machine: as fast as the lockstep allows
    };
    using StateHash = std::function<uint64_t()>;

    LockstepBackend(Backend& inner, Lockstep& lockstep, Start start, StateHash state_hash);

    void attach(Machine& machine) override;
    uint64_t elapsed_ns() override { return now_ns_; }
    uint32_t first_tick() override { return start_.first_tick; }
    void poll() override;
    void pass_time_ns(uint64_t ns) override;
    Date today() override { return start_.date; }

    // The most real time the clock stood waiting for the other side, and how often it waited.
    uint64_t longest_stall_ns() const { return longest_stall_ns_; }
    uint64_t stalls() const { return stalls_; }
    uint32_t delay_ticks() const { return lockstep_.delay_ticks(); }

    static constexpr uint64_t POLL_NS = 1'000'000;

private:
    template <typename Call>
    void run_inner(Call call);
    void move_clock(uint64_t to_ns);
    void wait_for_other_side(uint32_t tick);
    void deliver(const SidedInput& input);
    void follow_link();
    void hold_to_real_time();

    Backend& inner_;
    Lockstep& lockstep_;
    Start start_;
    StateHash state_hash_;
    Machine* machine_ = nullptr;
    uint64_t now_ns_ = 0;
    uint64_t inner_start_ns_ = 0;   // the headless machine's clock when the match began
    uint64_t real_behind_ns_ = 0;   // real time the clock has given up after stalls
    InputDelay delay_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    uint64_t longest_stall_ns_ = 0;
    uint64_t stalls_ = 0;
};
