#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// A recording that is still coming (a match watched as it is played): how far it is known.
class LiveEdge {
public:
    virtual ~LiveEdge() = default;
    // Takes in what has come by now, without waiting; the machine's time before which the
    // recording is known whole.
    virtual uint64_t known_until_ns() = 0;
};

// The pace of a recording played back in the window: the machine's clock held to real time, or to
// a multiple of it, stopped, or let on a tick at a time. The window's keys steer it (the program
// gets its keys from the recording): Space stops and goes on, Right lets one tick pass while
// stopped, Up and Down double and halve the speed, Escape ends the replay. The run is over at the
// end the recording gives it; the window then holds its last picture until Escape or a close.
//
// A recording still coming is followed just behind its edge: the clock never passes what has come,
// runs as fast as it can while it is more than the lag behind (a watcher who joins in the middle,
// or whose connection stalled, catches up), and the keys steer it within that lag only: a stop
// lasts at most the lag, and no speed takes the clock past the edge. Held at its end, the title
// says that the match is over.
class ReplayPace {
public:
    static constexpr uint64_t NEVER = UINT64_MAX;
    static constexpr int MAX_SPEED = 1024;
    // How far behind the edge a live recording is followed, so that what comes in bursts still
    // plays smoothly; and how often the window looks for more while the clock waits at the edge.
    static constexpr uint64_t FOLLOW_NS = 300'000'000;
    static constexpr uint64_t LOOK_NS = 5'000'000;

    explicit ReplayPace(int speed, uint64_t end_ns = NEVER) : speed_(speed), end_ns_(end_ns) {}
    // Follows a recording still coming, at most lag_ns behind its edge.
    void follow(LiveEdge* edge, uint64_t lag_ns)
    {
        edge_ = edge;
        lag_ns_ = lag_ns;
    }
    bool live() const { return edge_ != nullptr; }
    // When real time lets the machine's clock reach machine_ns: NEVER while stopped, or while the
    // recording is not known that far; 0 while catching up. real_ns is now, which only a recording
    // still coming needs.
    uint64_t real_for(uint64_t machine_ns, uint64_t real_ns = 0);
    // A key of the window pressed (a USB HID usage id); false for Escape, which ends the replay.
    bool key(uint16_t usage, uint64_t real_ns, uint64_t machine_ns);
    int speed() const { return speed_; }
    bool catching_up() const { return catching_up_; }

    // Whether the machine's clock has reached the end of the recording's run.
    bool run_over(uint64_t machine_ns) const { return machine_ns >= end_ns_; }
    // The user ended the replay (Escape, or the window closed).
    void leave() { left_ = true; }
    bool left() const { return left_; }
    // The run is over and its last picture stays: the keys but Escape do nothing.
    void hold() { held_ = true; }
    // The window's title: the program's name, and what the replay does.
    std::string title(std::string_view program) const;

private:
    // From this pair of moments on, the machine's clock runs speed_ times as fast as real time.
    void start_from(uint64_t real_ns, uint64_t machine_ns);
    uint64_t paced_real_for(uint64_t machine_ns) const;

    int speed_;
    uint64_t end_ns_;
    bool stopped_ = false;
    bool held_ = false;
    bool left_ = false;
    uint64_t step_until_ns_ = 0;   // while stopped: the clock may run on to here
    uint64_t origin_real_ns_ = 0;
    uint64_t origin_machine_ns_ = 0;
    LiveEdge* edge_ = nullptr;
    uint64_t lag_ns_ = 0;
    bool catching_up_ = false;
    uint64_t stopped_at_real_ns_ = 0;
};
