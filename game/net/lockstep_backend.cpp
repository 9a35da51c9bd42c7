#include "game/net/lockstep_backend.h"

#include <algorithm>
#include <string>

#include "platform/input/clock.h"

namespace {

// While the clock stands waiting for the other side, the link is asked this often.
constexpr uint32_t STALL_WAIT_MS = 1;

}  // namespace

LockstepBackend::LockstepBackend(Backend& inner, Lockstep& lockstep, StreamStart start, StateHash state_hash)
    : inner_(inner), lockstep_(lockstep), start_(start), state_hash_(std::move(state_hash))
{
}

void LockstepBackend::attach(Machine& machine)
{
    machine_ = &machine;
    inner_.attach(machine);
    machine.input.begin(start_);
    machine.input.intercept = [this](const InputEvent& event) { take_local(event); };
}

void LockstepBackend::take_local(const InputEvent& event)
{
    InputStream& stream = machine_->input;
    if (event.kind == InputKind::CLOSE) {
        // This side's program ends; the other side hears that it left.
        stream.queue(event);
        return;
    }
    const uint32_t now_tick = ticks_from_ns(stream.now_ns());
    const auto within_us = static_cast<uint16_t>(std::min<uint64_t>((stream.now_ns() % TICK_NS) / 1000, TICK_US - 1));
    if (const std::optional<StampedInput> shared = shared_form(lockstep_.side(), event)) {
        lockstep_.add_local(now_tick, within_us, shared->kind, shared->a, shared->b);
    }
}

void LockstepBackend::poll()
{
    before_point(POLL_NS);
    inner_.poll();
}

void LockstepBackend::pass_time_ns(uint64_t ns)
{
    before_point(ns);
    inner_.pass_time_ns(ns);
}

// Before the clock moves on by ns: if that enters a new tick, this side's inputs up to it are
// closed and sent, both sides' inputs up to it are awaited and queued in their order, and every
// few seconds the two machines' states are compared, all before the program sees the new tick.
void LockstepBackend::before_point(uint64_t ns)
{
    InputStream& stream = machine_->input;
    const uint32_t from_tick = ticks_from_ns(stream.now_ns());
    const uint32_t to_tick = ticks_from_ns(stream.now_ns() + ns);
    if (to_tick == from_tick) {
        return;
    }
    follow_link();
    lockstep_.publish(to_tick);
    wait_for_other_side(to_tick);
    if (to_tick / HASH_TICKS != from_tick / HASH_TICKS) {
        lockstep_.compare_state(to_tick / HASH_TICKS * HASH_TICKS, state_hash_());
        if (const NetFault fault = lockstep_.fault_before(to_tick); fault != NetFault::NONE) {
            throw NetworkEnd{fault};
        }
    }
    for (const SidedInput& input : lockstep_.take_through(to_tick)) {
        const StampedInput& e = input.input;
        stream.queue({uint64_t{e.tick} * TICK_NS + uint64_t{e.within_us} * 1000, e.kind, e.a, e.b});
    }
}

void LockstepBackend::wait_for_other_side(uint32_t tick)
{
    lockstep_.receive(0);
    const auto stall_start = std::chrono::steady_clock::now();
    bool stalled = false;
    for (;;) {
        if (const NetFault fault = lockstep_.fault_before(tick); fault != NetFault::NONE) {
            throw NetworkEnd{fault};
        }
        if (lockstep_.ready_for(tick)) {
            break;
        }
        stalled = true;
        lockstep_.receive(STALL_WAIT_MS);
    }
    if (stalled) {
        const auto stall_ns = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - stall_start).count());
        longest_stall_ns_ = std::max(longest_stall_ns_, stall_ns);
    }
}

void LockstepBackend::follow_link()
{
    const auto now_ms = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count());
    const Transport& link = lockstep_.link();
    lockstep_.set_delay_ticks(delay_.update(now_ms, link.round_trip_ms(), link.round_trip_spread_ms()));
    // The players see in the window's title how many watch them.
    if (const uint32_t watchers = link.watchers(); watchers != shown_watchers_) {
        shown_watchers_ = watchers;
        inner_.set_title(watchers == 0 ? "pairfall" : "pairfall: " + std::to_string(watchers) + " watching");
    }
}
