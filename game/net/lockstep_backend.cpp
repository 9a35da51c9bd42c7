#include "game/net/lockstep_backend.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/input/clock.h"
#include "platform/keyboard/key_sources.h"
#include "platform/keyboard/scan_codes.h"
#include "platform/video/display_font.h"

namespace {

// While the clock stands waiting for the other side, the link is asked this often.
constexpr uint32_t STALL_WAIT_MS = 1;
// A wait this long is shown on the screen; a silence of the other side this long ends the match.
constexpr auto NOTICE_AFTER = std::chrono::milliseconds(1000);
constexpr auto SILENCE_ENDS_AFTER = std::chrono::milliseconds(10000);
// While the clock stands the other side may be standing too, waiting for a packet of ours that
// was lost: the repeat that brings it is what the wait costs beyond the link, so it goes often
// (small packets, a few dozen a second at most, and only while the clock stands).
constexpr auto REPEAT_EVERY = std::chrono::milliseconds(25);
// On real time, a side closes its inputs at most this many ticks ahead of its clock: what the
// slowest link needs. Past that (a dropout), real time counts from later on, so that after the
// link comes back the match goes on from where it stood and does not race to catch up.
constexpr uint32_t MOST_AHEAD_TICKS = MAX_DELAY_TICKS;
constexpr std::string_view NOTICE = "   WAITING FOR THE OTHER PLAYER   ";
constexpr int NOTICE_ROW = 12;
constexpr uint8_t NOTICE_ATTRIBUTE = 0x70;
constexpr uint8_t NOTICE_COLOUR_PLANES = 0x0F;

}  // namespace

// The notice is drawn over what the program last drew, and what was there is put back before
// the program runs again: it is never part of what the program sees, of what the recording holds
// or of the state the two machines compare.
void LockstepBackend::WaitNotice::show(Video& video)
{
    if (shown_) {
        return;
    }
    shown_ = true;
    text_.assign(video.text.memory(), video.text.memory() + TextScreen::BYTES);
    for (int plane = 0; plane < 4; ++plane) {
        planes_[plane].assign(video.planar.plane(plane), video.planar.plane(plane) + PlanarScreen::PLANE_BYTES);
    }
    map_mask_ = video.planar.map_mask();
    const int column = (TextScreen::COLUMNS - int(NOTICE.size())) / 2;
    if (video.mode == VideoMode::TEXT) {
        for (size_t i = 0; i < NOTICE.size(); ++i) {
            video.text.put(column + int(i), NOTICE_ROW, static_cast<uint8_t>(NOTICE[i]), NOTICE_ATTRIBUTE);
        }
        return;
    }
    // Light on dark, one byte of the planes a character, on the middle lines.
    constexpr int GLYPH_LINES = 14;
    const int top = (PlanarScreen::LINES - GLYPH_LINES) / 2;
    video.planar.select_planes(NOTICE_COLOUR_PLANES);
    for (size_t i = 0; i < NOTICE.size(); ++i) {
        const uint8_t* glyph = &DISPLAY_FONT[static_cast<uint8_t>(NOTICE[i]) * GLYPH_LINES];
        for (int line = 0; line < GLYPH_LINES; ++line) {
            video.planar.write((top + line) * PlanarScreen::BYTES_PER_LINE + column + int(i), glyph[line]);
        }
    }
    video.planar.select_planes(map_mask_);
}

void LockstepBackend::WaitNotice::hide(Video& video)
{
    if (!shown_) {
        return;
    }
    shown_ = false;
    std::copy(text_.begin(), text_.end(), video.text.memory());
    for (int plane = 0; plane < 4; ++plane) {
        video.planar.select_planes(static_cast<uint8_t>(1 << plane));
        for (int offset = 0; offset < PlanarScreen::PLANE_BYTES; ++offset) {
            if (video.planar.plane_byte(plane, offset) != planes_[plane][size_t(offset)]) {
                video.planar.write(offset, planes_[plane][size_t(offset)]);
            }
        }
    }
    video.planar.select_planes(map_mask_);
}
LockstepBackend::LockstepBackend(Backend& inner, Lockstep& lockstep, StreamStart start, StateHash state_hash,
                                 std::optional<Clock::time_point> real_start)
    : inner_(inner), lockstep_(lockstep), start_(start), state_hash_(std::move(state_hash)), real_start_(real_start)
{
}

uint32_t LockstepBackend::real_tick()
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - *real_start_).count();
    const uint32_t tick = ns <= 0 ? 0 : ticks_from_ns(static_cast<uint64_t>(ns));
    // Ahead of the tick the clock enters next: a long wait enters a tick far ahead at once.
    const uint32_t most = std::max(ticks_from_ns(machine_->input.now_ns()), entering_tick_) + MOST_AHEAD_TICKS;
    if (tick <= most) {
        return tick;
    }
    *real_start_ += std::chrono::nanoseconds(uint64_t{tick - most} * TICK_NS);
    return most;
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
        closed_ = true;
        return;
    }
    const std::optional<StampedInput> shared = shared_form(lockstep_.side(), event);
    if (!shared) {
        return;
    }
    if (real_start_) {
        // At the start of the next tick, as a key pressed while one machine waits for the tick.
        lockstep_.add_local_for(real_tick() + 1, 0, shared->kind, shared->a, shared->b);
        return;
    }
    const uint32_t now_tick = ticks_from_ns(stream.now_ns());
    const auto within_us = static_cast<uint16_t>(std::min<uint64_t>((stream.now_ns() % TICK_NS) / 1000, TICK_US - 1));
    lockstep_.add_local(now_tick, within_us, shared->kind, shared->a, shared->b);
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
    entering_tick_ = to_tick;
    close_own_inputs(to_tick);
    wait_for_other_side(to_tick, ns);
    // A wait of the program's own that passes several ticks sends nothing more until it is over:
    // the copy that would make good a lost packet of ours goes now, as the next tick's would.
    if (to_tick > from_tick + 1) {
        lockstep_.send_repeat();
    }
    if (to_tick / HASH_TICKS != from_tick / HASH_TICKS) {
        lockstep_.compare_state(to_tick / HASH_TICKS * HASH_TICKS, state_hash_());
        if (const NetFault fault = lockstep_.fault_before(to_tick); fault != NetFault::NONE) {
            throw NetworkEnd{fault};
        }
    }
    for (const SidedInput& input : lockstep_.take_through(to_tick)) {
        const StampedInput& e = input.input;
        delivery_.queue(machine_->input, machine_->keyboard_line, input.side,
                        {uint64_t{e.tick} * TICK_NS + uint64_t{e.within_us} * 1000, e.kind, e.a, e.b});
    }
}


void LockstepBackend::close_own_inputs(uint32_t to_tick)
{
    if (real_start_) {
        lockstep_.close_through(real_tick());
    } else {
        follow_link();
        lockstep_.publish(to_tick);
    }
}

// The clock stands until both sides have closed the tick: this side's inputs by real time in the
// window, the other side's as they arrive. Meanwhile the window stays alive, shows what the
// program drew last and takes the keys pressed, each for the tick it was pressed in.
void LockstepBackend::wait_for_other_side(uint32_t tick, uint64_t covered_ns)
{
    lockstep_.receive(0);
    const auto stall_start = std::chrono::steady_clock::now();
    auto repeated_at = stall_start;
    bool stalled = false;
    for (;;) {
        if (const NetFault fault = lockstep_.fault_before(tick); fault != NetFault::NONE) {
            notice_.hide(machine_->video);
            throw NetworkEnd{fault};
        }
        if (lockstep_.ready_for(tick) && lockstep_.closed_through(tick)) {
            break;
        }
        stalled = true;
        const auto now = std::chrono::steady_clock::now();
        if (lockstep_.packets_received() != packets_heard_) {
            packets_heard_ = lockstep_.packets_received();
            heard_at_ = now;
        }
        if (now - std::max(heard_at_, stall_start) >= SILENCE_ENDS_AFTER) {
            lockstep_.time_out();
            continue;
        }
        if (now - stall_start >= NOTICE_AFTER) {
            notice_.show(machine_->video);
        }
        if (now - repeated_at >= REPEAT_EVERY) {
            repeated_at = now;
            lockstep_.send_repeat();
        }
        inner_.keep_alive();
        if (closed_) {
            closed_ = false;
            notice_.hide(machine_->video);
            window_closed(*machine_);
        }
        lockstep_.receive(STALL_WAIT_MS);
        if (real_start_) {
            lockstep_.close_through(real_tick());
        }
    }
    notice_.hide(machine_->video);
    if (stalled) {
        const auto stall_ns = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - stall_start).count());
        // The program was about to stand for covered_ns anyway: a backend held to real time
        // keeps its moments, so only what the wait takes beyond that holds the match back.
        longest_stall_ns_ = std::max(longest_stall_ns_, stall_ns > covered_ns ? stall_ns - covered_ns : 0);
    }
}

void LockstepBackend::follow_link()
{
    const auto now_ms = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count());
    const Transport& link = lockstep_.link();
    lockstep_.set_delay_ticks(delay_.update(
        now_ms, delay_ticks_for(link.round_trip_settled(), link.round_trip_ms(), link.round_trip_spread_ms())));
    // The players see in the window's title how many watch them.
    if (const uint32_t watchers = link.watchers(); watchers != shown_watchers_) {
        shown_watchers_ = watchers;
        inner_.set_title(watchers == 0 ? "pairfall" : "pairfall: " + std::to_string(watchers) + " watching");
    }
}
