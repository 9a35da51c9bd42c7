/*
 * Runs a machine on virtual time from a script of events kept in tick order. attach ties the
 * backend to the machine and starts its stream, so it has to come before the first poll or wait.
 * Both of those go through point, which moves the clock and delivers input; the stream then calls
 * back into produce, which turns the script entries due by now into stream events. The run ends
 * with ProgramEnd thrown out of point.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>

#include "platform/input/clock.h"
#include "platform/input/input_delivery.h"

// The whole of end_tick still runs: with end_tick 2 the end is 3 * TICK_NS = 164,776,479 ns.
// Widening before the + 1 keeps the largest tick from wrapping to 0.
HeadlessBackend::HeadlessBackend(Options options)
    : options_(options), end_ns_((uint64_t{options.end_tick} + 1) * TICK_NS)
{
}

// Only entries from next_event_ on are searched, so adding during a run never shifts those already
// taken; an event for a past tick goes out when produce next looks.
void HeadlessBackend::add(uint32_t tick, EventKind kind, int a, int b)
{
    const Event event{tick, kind, a, b};
    auto earlier = [](const Event& x, const Event& y) { return x.tick < y.tick; };
    // After every event of the same tick: events happen in the order the script gives them.
    auto place = std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(next_event_), events_.end(), event, earlier);
    events_.insert(place, event);
}

void HeadlessBackend::key_down(uint32_t tick, uint16_t usage) { add(tick, EventKind::KEY_DOWN, usage); }
void HeadlessBackend::key_up(uint32_t tick, uint16_t usage) { add(tick, EventKind::KEY_UP, usage); }
void HeadlessBackend::key_tap(uint32_t tick, uint16_t usage)
{
    key_down(tick, usage);
    key_up(tick + 1, usage);
}
void HeadlessBackend::bios_key(uint32_t tick, uint16_t key_word) { add(tick, EventKind::BIOS_KEY, key_word); }
void HeadlessBackend::mouse_move(uint32_t tick, int x, int y) { add(tick, EventKind::MOUSE_MOVE, x, y); }
void HeadlessBackend::mouse_buttons(uint32_t tick, uint8_t buttons) { add(tick, EventKind::MOUSE_BUTTONS, buttons); }
void HeadlessBackend::close_window(uint32_t tick) { add(tick, EventKind::CLOSE, 0); }

uint64_t HeadlessBackend::elapsed_ns() const { return machine_ != nullptr ? machine_->input.now_ns() : 0; }
uint32_t HeadlessBackend::ticks() const { return ticks_from_ns(elapsed_ns()); }

void HeadlessBackend::attach(Machine& machine)
{
    machine_ = &machine;
    machine.mouse.connect(options_.mouse_present);
    machine.input.begin({options_.first_tick, options_.date});
    machine.input.set_source(fed_from_ != nullptr ? fed_from_ : this);
    machine.speaker.on_change = [this] {
        const Speaker& speaker = machine_->speaker;
        speaker_log_.push_back({elapsed_ns(), speaker.divisor(), speaker.enabled()});
    };
}

void HeadlessBackend::produce(InputStream& stream)
{
    // Runs before the due entries are looked up, so what the observer adds for the current tick
    // goes out in this same call. With another source set by feed_from, neither observer nor
    // script is reached.
    if (observer_) {
        observer_(*this);
    }
    const uint32_t now = ticks();
    while (next_event_ < events_.size() && events_[next_event_].tick <= now) {
        const Event event = events_[next_event_++];
        const uint64_t at = uint64_t{event.tick} * TICK_NS;
        const auto a = static_cast<uint16_t>(event.a);
        const auto b = static_cast<uint32_t>(event.b);
        switch (event.kind) {
        case EventKind::KEY_DOWN:
            stream.push({at, InputKind::KEY_DOWN, a, 0});
            break;
        case EventKind::KEY_UP:
            stream.push({at, InputKind::KEY_UP, a, 0});
            break;
        case EventKind::BIOS_KEY:
            stream.push({at, InputKind::BIOS_KEY, a, 0});
            break;
        case EventKind::MOUSE_MOVE:
            stream.push({at, InputKind::MOUSE_MOVE, a, b});
            break;
        case EventKind::MOUSE_BUTTONS:
            stream.push({at, InputKind::MOUSE_BUTTONS, a, 0});
            break;
        case EventKind::CLOSE:
            stream.push({at, InputKind::CLOSE, 0, 0});
            break;
        }
    }
}

void HeadlessBackend::point(uint64_t ns)
{
    machine_->input.advance(ns);
    deliver_input(*machine_);
    // Tested after delivery, since a CATCH_UP event moves the clock as well; the events of the
    // last point still reach the machine.
    if (machine_->input.now_ns() >= end_ns_) {
        throw ProgramEnd{0};
    }
}

void HeadlessBackend::poll()
{
    ++polls_;
    point(options_.poll_ns);
}

void HeadlessBackend::pass_time_ns(uint64_t ns) { point(ns); }

std::unique_ptr<Backend> headless_check_machine(uint32_t first_tick, Date date, uint32_t end_tick, InputSource& input)
{
    HeadlessBackend::Options options;
    options.first_tick = first_tick;
    options.date = date;
    options.mouse_present = true;
    options.end_tick = end_tick;
    auto backend = std::make_unique<HeadlessBackend>(options);
    // Only the pointer is kept, so input has to outlive the backend's run.
    backend->feed_from(&input);
    return backend;
}
