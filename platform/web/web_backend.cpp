#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <ctime>

#include "platform/input/clock.h"
#include "platform/input/wall_clock.h"
#include "platform/input/input_delivery.h"
#include "platform/keyboard/key_events.h"
#include "platform/web/dom_key_codes.h"
#include "platform/web/page_bridge.h"

namespace {

// page_bridge.js writes the event at these offsets.
static_assert(offsetof(PageEvent, buttons) == 20 && offsetof(PageEvent, code) == 24 && offsetof(PageEvent, text) == 56);

// As on the desktop: a loop that takes one key from its slots a poll works through all three
// before poll starts to sleep.
constexpr int IDLE_POLLS_BEFORE_SLEEP = 4;
// The browser draws and takes input only while the program waits: a program busy for this long is
// made to give up the processor for a moment.
constexpr uint64_t BUSY_SLICE_NS = 8'000'000;
// The page shows at most one picture a display frame.
constexpr uint64_t FRAME_PERIOD_NS = 1'000'000'000 / 60;

// The canvas takes bytes in the order red, green, blue, alpha.
void to_rgba(std::vector<uint32_t>& pixels)
{
    for (uint32_t& p : pixels) {
        p = 0xFF000000u | (p & 0x0000FF00u) | (p & 0x00FF0000u) >> 16 | (p & 0x000000FFu) << 16;
    }
}

}  // namespace

WebBackend::WebBackend(bool mouse_present)
    : start_ms_(emscripten_get_now()),
      first_tick_(ticks_since_midnight()),
      mouse_present_(mouse_present),
      frame_(size_t(FRAME_WIDTH) * FRAME_HEIGHT)
{
    // Emscripten's C library starts with a umask that takes every permission away, so that a file
    // a program makes with the umask applied could never be written again. A shell's usual one:
    ::umask(022);
}

void WebBackend::attach(Machine& machine)
{
    machine_ = &machine;
    machine.mouse.connect(mouse_present_);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    machine.input.begin({first_tick_, {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}});
    machine.speaker.on_change = [this] { page_speaker(machine_->speaker.divisor(), machine_->speaker.enabled()); };
}

uint64_t WebBackend::elapsed_ns() const
{
    return static_cast<uint64_t>(std::max(0.0, emscripten_get_now() - start_ms_) * 1e6);
}

void WebBackend::keep_clock()
{
    InputStream& input = machine_->input;
    const uint64_t now = elapsed_ns();
    if (now > input.now_ns()) {
        input.advance(now - input.now_ns());
    }
    deliver_input(*machine_);
}

void WebBackend::poll()
{
    keep_clock();
    const bool input = handle_events();
    const uint64_t now = elapsed_ns();
    const uint32_t tick = ticks_from_ns(now);
    const bool new_tick = tick != last_tick_;
    last_tick_ = tick;
    const bool repeated = repeat_if_due(now);
    if (present_if_due(now) || input || new_tick || repeated) {
        idle_polls_ = 0;
        yield_if_busy(now);
        return;
    }
    if (++idle_polls_ < IDLE_POLLS_BEFORE_SLEEP) {
        yield_if_busy(now);
        return;
    }
    const uint64_t next_tick_ns = (now / TICK_NS + 1) * TICK_NS;
    wait_until(std::min(next_tick_ns, next_due_ns(now)));
}

void WebBackend::pass_time_ns(uint64_t ns)
{
    const uint64_t repaid_ns = std::min(overslept_ns_, ns);
    overslept_ns_ -= repaid_ns;
    const uint64_t end_ns = elapsed_ns() + ns - repaid_ns;
    for (;;) {
        handle_events();
        keep_clock();
        const uint64_t now = elapsed_ns();
        repeat_if_due(now);
        present_if_due(now);
        if (now >= end_ns) {
            // A stall longer than a tick (a page in the background) is not repaid.
            overslept_ns_ = std::min(overslept_ns_ + (now - end_ns), TICK_NS);
            yield_if_busy(now);
            return;
        }
        wait_until(std::min(end_ns, next_due_ns(now)));
    }
}

uint64_t WebBackend::next_due_ns(uint64_t now_ns) const
{
    const uint64_t picture_ns = watch_.differs(*machine_, now_ns) ? next_frame_ns_ : next_blink_ns(*machine_, now_ns);
    return std::min(picture_ns, typematic_.next_repeat_ns());
}

bool WebBackend::repeat_if_due(uint64_t now_ns)
{
    const uint16_t usage = typematic_.take_due(now_ns);
    if (usage == 0) {
        return false;
    }
    key_repeated(*machine_, usage, shift_held_);
    return true;
}

void WebBackend::wait_until(uint64_t wake_ns)
{
    const uint64_t now = elapsed_ns();
    page_wait(wake_ns > now ? double(wake_ns - now) / 1e6 : 0.0);
    last_yield_ns_ = elapsed_ns();
}

void WebBackend::yield_if_busy(uint64_t now_ns)
{
    if (now_ns - last_yield_ns_ >= BUSY_SLICE_NS) {
        wait_until(now_ns);
    }
}

bool WebBackend::present_if_due(uint64_t now_ns)
{
    const bool shown = machine_->mouse.pointer_visible();
    if (shown != pointer_shown_) {
        pointer_shown_ = shown;
        page_pointer_shown(shown);
    }
    if (now_ns < next_frame_ns_ || !watch_.changed(*machine_, now_ns)) {
        return false;
    }
    render_frame(*machine_, now_ns, frame_.data());
    to_rgba(frame_);
    page_show_picture(reinterpret_cast<const uint8_t*>(frame_.data()));
    next_frame_ns_ = std::max(next_frame_ns_ + FRAME_PERIOD_NS, now_ns + FRAME_PERIOD_NS / 2);
    return true;
}

bool WebBackend::handle_events()
{
    bool any = false;
    PageEvent event{};
    while (page_peek_event() != PageEventKind::NONE && !holds_back()) {
        const bool button = page_peek_event() == PageEventKind::POINTER_BUTTONS;
        page_take_event(&event);
        any = true;
        handle(event);
        // A click often brings its press and release in one go; the program reads the buttons
        // between two polls, so the rest waits for the next poll.
        if (button) {
            break;
        }
    }
    return any;
}

// While the pointer shows, the program reads the buttons in every pass but may poll more than
// once a pass: a button event waits until the program has read the buttons as the last one left
// them, so that no click falls between two of its readings.
bool WebBackend::holds_back() const
{
    return page_peek_event() == PageEventKind::POINTER_BUTTONS && machine_->mouse.pointer_visible() &&
           !machine_->mouse.buttons_seen();
}

void WebBackend::handle(const PageEvent& event)
{
    switch (event.kind) {
    case PageEventKind::KEY_DOWN:
    case PageEventKind::KEY_UP:
        handle_key(event);
        break;
    case PageEventKind::POINTER_MOVE:
        machine_->mouse.move_to(event.x, event.y);
        break;
    case PageEventKind::POINTER_BUTTONS:
        machine_->mouse.move_to(event.x, event.y);
        machine_->mouse.set_buttons(static_cast<uint8_t>(event.buttons));
        break;
    case PageEventKind::NONE:
        break;
    }
}

void WebBackend::handle_key(const PageEvent& event)
{
    const uint16_t usage = usage_of_dom_code(event.code);
    if (usage == 0) {
        return;
    }
    shift_held_ = event.shift != 0;
    if (event.kind == PageEventKind::KEY_UP) {
        typematic_.released(usage);
        key_released(*machine_, usage);
        return;
    }
    if (event.repeat == 0) {
        typematic_.pressed(usage, elapsed_ns());
    } else if (!typematic_.desktop_repeat(usage)) {
        return;
    }
    const bool shift = shift_held_;
    if (machine_->keyboard_line.installed() || !key_types_text(usage)) {
        if (event.repeat != 0) {
            key_repeated(*machine_, usage, shift);
        } else {
            key_pressed(*machine_, usage, shift);
        }
    } else if (event.text[0] != '\0') {
        text_typed(*machine_, usage, event.text);
    }
}
