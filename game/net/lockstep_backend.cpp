#include "game/net/lockstep_backend.h"

#include "platform/clock.h"
#include "platform/key_code_ranges.h"

namespace {

// While the clock stands waiting for the other side, the window is kept alive this often.
constexpr uint32_t STALL_WAIT_MS = 1;
// The headless machine has no window to keep; it waits on the link alone.
constexpr uint32_t HEADLESS_WAIT_MS = 5;
constexpr uint8_t LAST_MAKE_CODE = 127;

}  // namespace

LockstepBackend::LockstepBackend(Backend& inner, Lockstep& lockstep, Start start, StateHash state_hash)
    : inner_(inner), lockstep_(lockstep), start_(start), state_hash_(std::move(state_hash))
{
}

void LockstepBackend::attach(Machine& machine)
{
    machine_ = &machine;
    inner_.attach(machine);
    // Both clocks start at 0 with the lockstep, however long each side waited for the other.
    inner_start_ns_ = inner_.elapsed_ns();
}

// The inner backend delivers into stand-ins for the program's keyboard handler and BIOS buffer;
// what it delivered is stamped with the tick in force and goes to the lockstep.
template <typename Call>
void LockstepBackend::run_inner(Call call)
{
    Machine& m = *machine_;
    const KeyboardLine::Handler program_handler = m.keyboard_line.handler();
    const BiosKeyboard program_buffer = m.bios_keyboard;
    const uint32_t tick = ticks_from_ns(now_ns_);
    m.bios_keyboard = BiosKeyboard{};
    if (program_handler) {
        m.keyboard_line.install([this, tick](uint8_t byte) { lockstep_.add_local(tick, InputKind::LINE_BYTE, byte); });
    }
    struct PutBack {
        LockstepBackend& self;
        Machine& m;
        const KeyboardLine::Handler& handler;
        const BiosKeyboard& buffer;
        uint32_t tick;
        ~PutBack()
        {
            while (m.bios_keyboard.available()) {
                self.lockstep_.add_local(tick, InputKind::BIOS_WORD, m.bios_keyboard.pop());
            }
            m.bios_keyboard = buffer;
            if (handler) {
                m.keyboard_line.install(handler);
            } else {
                m.keyboard_line.remove();
            }
        }
    } put_back{*this, m, program_handler, program_buffer, tick};
    call();
}

void LockstepBackend::poll()
{
    if (start_.real_time) {
        move_clock(now_ns_ + POLL_NS);
        hold_to_real_time();
    } else {
        run_inner([this] { inner_.poll(); });
        move_clock(inner_.elapsed_ns() - inner_start_ns_);
    }
}

void LockstepBackend::pass_time_ns(uint64_t ns)
{
    if (start_.real_time) {
        move_clock(now_ns_ + ns);
        hold_to_real_time();
    } else {
        run_inner([this, ns] { inner_.pass_time_ns(ns); });
        move_clock(inner_.elapsed_ns() - inner_start_ns_);
    }
}

void LockstepBackend::move_clock(uint64_t to_ns)
{
    const uint32_t from_tick = ticks_from_ns(now_ns_);
    const uint32_t to_tick = ticks_from_ns(to_ns);
    if (to_tick != from_tick) {
        follow_link();
        lockstep_.publish(to_tick);
        wait_for_other_side(to_tick);
        // Both machines hash at the same moment of the program: the first look at the clock in
        // the tick, before that tick's inputs arrive.
        if (to_tick / HASH_TICKS != from_tick / HASH_TICKS) {
            lockstep_.compare_state(to_tick / HASH_TICKS * HASH_TICKS, state_hash_());
            if (const NetFault fault = lockstep_.fault_before(to_tick); fault != NetFault::NONE) {
                throw NetworkEnd{fault};
            }
        }
    }
    now_ns_ = to_ns;
    for (const SidedInput& input : lockstep_.take_through(to_tick)) {
        deliver(input);
    }
}

void LockstepBackend::wait_for_other_side(uint32_t tick)
{
    lockstep_.receive(0);
    const auto stall_start = std::chrono::steady_clock::now();
    bool stalled = false;
    while (!lockstep_.ready_for(tick) || lockstep_.fault_before(tick) != NetFault::NONE) {
        if (const NetFault fault = lockstep_.fault_before(tick); fault != NetFault::NONE) {
            throw NetworkEnd{fault};
        }
        stalled = true;
        if (start_.real_time) {
            lockstep_.receive(STALL_WAIT_MS);
            run_inner([this] { inner_.pass_time_ns(0); });
        } else {
            lockstep_.receive(HEADLESS_WAIT_MS);
        }
    }
    if (stalled) {
        ++stalls_;
        const auto stall_ns = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - stall_start).count());
        longest_stall_ns_ = std::max(longest_stall_ns_, stall_ns);
    }
}

void LockstepBackend::deliver(const SidedInput& sided)
{
    Machine& m = *machine_;
    const StampedInput& input = sided.input;
    if (input.kind == InputKind::LINE_BYTE) {
        const auto byte = static_cast<uint8_t>(input.value);
        if (sided.side == HOST_SIDE) {
            m.keyboard_line.interrupt(byte);
        } else if (byte <= LAST_MAKE_CODE && remote_code(byte) != 0) {
            // Only the presses: the program reads no releases or prefixes, and the other side's
            // would be codes of its own keys.
            m.keyboard_line.interrupt(remote_code(byte));
        }
    } else if (sided.side == HOST_SIDE && !m.keyboard_line.installed()) {
        m.bios_keyboard.push(input.value);
    }
}

void LockstepBackend::follow_link()
{
    const auto now_ms = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count());
    const Transport& link = lockstep_.link();
    lockstep_.set_delay_ticks(delay_.update(now_ms, link.round_trip_ms(), link.round_trip_spread_ms()));
}

void LockstepBackend::hold_to_real_time()
{
    const uint64_t real_ns = inner_.elapsed_ns() - inner_start_ns_ - real_behind_ns_;
    if (now_ns_ > real_ns) {
        run_inner([this, real_ns] { inner_.pass_time_ns(now_ns_ - real_ns); });
        return;
    }
    run_inner([this] { inner_.pass_time_ns(0); });
    // After a stall the clock catches up by at most a tick, at the program's full speed; the
    // rest is given up, so that a long wait is not followed by a game played fast.
    if (real_ns - now_ns_ > TICK_NS) {
        real_behind_ns_ += real_ns - now_ns_ - TICK_NS;
    }
}
