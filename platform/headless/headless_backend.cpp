#include "platform/headless/headless_backend.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/key_events.h"

HeadlessBackend::HeadlessBackend(Options options) : options_(options) {}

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

uint32_t HeadlessBackend::ticks() const { return ticks_from_ns(now_ns_); }

void HeadlessBackend::attach(Machine& machine)
{
    machine_ = &machine;
    machine.mouse.connect(options_.mouse_present);
    machine.speaker.on_change = [this] {
        const Speaker& speaker = machine_->speaker;
        speaker_log_.push_back({now_ns_, speaker.divisor(), speaker.enabled()});
    };
}

void HeadlessBackend::deliver_due_events()
{
    if (observer_) {
        observer_(*this);
    }
    const uint32_t now = ticks();
    while (next_event_ < events_.size() && events_[next_event_].tick <= now) {
        const Event event = events_[next_event_++];
        switch (event.kind) {
        case EventKind::KEY_DOWN:
            key_pressed(*machine_, static_cast<uint16_t>(event.a), false);
            break;
        case EventKind::KEY_UP:
            key_released(*machine_, static_cast<uint16_t>(event.a));
            break;
        case EventKind::BIOS_KEY:
            if (!machine_->keyboard_line.installed()) {
                machine_->bios_keyboard.push(static_cast<uint16_t>(event.a));
            }
            break;
        case EventKind::MOUSE_MOVE:
            machine_->mouse.move_to(event.a, event.b);
            break;
        case EventKind::MOUSE_BUTTONS:
            machine_->mouse.set_buttons(static_cast<uint8_t>(event.a));
            break;
        case EventKind::CLOSE:
            window_closed(*machine_);
            break;
        }
    }
    if (now > options_.end_tick) {
        throw ProgramEnd{0};
    }
}

void HeadlessBackend::poll()
{
    ++polls_;
    now_ns_ += options_.poll_ns;
    deliver_due_events();
}

void HeadlessBackend::pass_time_ns(uint64_t ns)
{
    now_ns_ += ns;
    deliver_due_events();
}
