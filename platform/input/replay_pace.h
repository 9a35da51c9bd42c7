#pragma once
#include <cstdint>

// The pace of a recording played back in the window: the machine's clock held to real time, or to
// a multiple of it, stopped, or let on a tick at a time. The window's keys steer it (the program
// gets its keys from the recording): Space stops and goes on, Right lets one tick pass while
// stopped, Up and Down double and halve the speed, Escape ends the replay.
class ReplayPace {
public:
    static constexpr uint64_t NEVER = UINT64_MAX;
    static constexpr int MAX_SPEED = 1024;

    explicit ReplayPace(int speed) : speed_(speed) {}
    // When real time lets the machine's clock reach machine_ns: NEVER while stopped.
    uint64_t real_for(uint64_t machine_ns) const;
    // A key of the window pressed (a USB HID usage id); false for Escape, which ends the replay.
    bool key(uint16_t usage, uint64_t real_ns, uint64_t machine_ns);
    int speed() const { return speed_; }

private:
    // From this pair of moments on, the machine's clock runs speed_ times as fast as real time.
    void start_from(uint64_t real_ns, uint64_t machine_ns);

    int speed_;
    bool stopped_ = false;
    uint64_t step_until_ns_ = 0;   // while stopped: the clock may run on to here
    uint64_t origin_real_ns_ = 0;
    uint64_t origin_machine_ns_ = 0;
};
