#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "game/net/input_delay.h"
#include "game/net/lockstep.h"
#include "game/net/shared_delivery.h"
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
//
// Where the inner backend holds its clock to real time (the window), the match runs on real time
// as well, counted on both machines from the moment the match began (real_start): a key takes effect
// at the first tick that begins after it was pressed, as it would on one machine, and each side
// closes a tick as soon as real time reaches it. Both machines then show a key as soon as the
// other machine's word for that tick can be there: one way across the link after the tick began.
// Elsewhere (the headless machine) the clock runs as fast as both sides allow, and inputs take
// effect the input delay ahead of it.
class LockstepBackend : public Backend {
public:
    using StateHash = std::function<uint64_t()>;
    using Clock = std::chrono::steady_clock;

    LockstepBackend(Backend& inner, Lockstep& lockstep, StreamStart start, StateHash state_hash,
                    std::optional<Clock::time_point> real_start = std::nullopt);

    void attach(Machine& machine) override;
    void poll() override;
    void pass_time_ns(uint64_t ns) override;
    bool real_time() const override { return inner_.real_time(); }
    void keep_alive() override { inner_.keep_alive(); }

    // How both sides' inputs enter this machine's stream: the pause key and the typing side.
    SharedDelivery& delivery() { return delivery_; }

    // The most real time the clock stood waiting for the other side, beyond the wait of the
    // program's own that it stood in (which a backend held to real time keeps to its moments).
    uint64_t longest_stall_ns() const { return longest_stall_ns_; }
    uint32_t delay_ticks() const { return lockstep_.delay_ticks(); }

private:
    void take_local(const InputEvent& event);
    // The tick real time is in, counted from real_start (which a dropout moves on).
    uint32_t real_tick();
    void close_own_inputs(uint32_t to_tick);
    void before_point(uint64_t ns);
    // covered_ns: how long the program itself stands once the clock has entered the tick.
    void wait_for_other_side(uint32_t tick, uint64_t covered_ns);
    void follow_link();

    Backend& inner_;
    Lockstep& lockstep_;
    StreamStart start_;
    StateHash state_hash_;
    Machine* machine_ = nullptr;
    std::optional<Clock::time_point> real_start_;
    InputDelay delay_;
    Clock::time_point started_ = Clock::now();
    bool closed_ = false;   // the window was closed while the clock stood
    SharedDelivery delivery_;
    uint32_t entering_tick_ = 0;   // the tick the clock waits to enter, or entered last
    uint64_t packets_heard_ = 0;
    Clock::time_point heard_at_ = Clock::now();

    // "Waiting for the other player" over the picture while the clock stands for long.
    class WaitNotice {
    public:
        void show(Video& video);
        void hide(Video& video);

    private:
        bool shown_ = false;
        std::vector<uint8_t> text_;
        std::vector<uint8_t> planes_[4];
        uint8_t map_mask_ = 0x0F;
    };
    WaitNotice notice_;
    uint64_t longest_stall_ns_ = 0;
    uint32_t shown_watchers_ = 0;
};
