#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/input/clock.h"
#include "platform/input/input_delivery.h"
#include "platform/input/replay_pace.h"
#include "platform/input/wall_clock.h"
#include "platform/web/dom_key_codes.h"
#include "platform/web/page_bridge.h"

namespace {

// page_bridge.js writes the event at these offsets.
static_assert(offsetof(PageEvent, buttons) == 20 && offsetof(PageEvent, alt) == 24 && offsetof(PageEvent, code) == 28 &&
              offsetof(PageEvent, text) == 60);

// The browser draws and takes input only while the program waits: a program busy for this long is
// made to give up the processor for a moment.
constexpr uint64_t BUSY_SLICE_NS = 8'000'000;
// The browser's local time takes a while to ask for: the date is looked at about once a second,
// so that midnight is seen within a second.
constexpr uint32_t TICKS_BETWEEN_DATES = 18;
// The page shows at most one picture a display frame.
constexpr uint64_t FRAME_PERIOD_NS = 1'000'000'000 / 60;

// The canvas takes bytes in the order red, green, blue, alpha.
uint32_t rgba_of(uint32_t p) { return 0xFF000000u | (p & 0x0000FF00u) | (p & 0x00FF0000u) >> 16 | (p & 0x000000FFu) << 16; }

bool row_equal(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int row)
{
    const size_t at = size_t(row) * FRAME_WIDTH;
    return std::memcmp(a.data() + at, b.data() + at, FRAME_WIDTH * sizeof(uint32_t)) == 0;
}

// Emscripten's C library starts with a umask that takes every permission away, so that a file
// a program makes with the umask applied could never be read or written again. A shell's usual
// one, from before main: a program may write files before it makes its machine (a watched match's
// files, into a directory of its own).
[[maybe_unused]] const mode_t PAGE_UMASK = ::umask(022);

}  // namespace

WebBackend::WebBackend(bool mouse_present)
    : start_ms_(page_now_ms()),
      stream_start_{ticks_since_midnight(), local_date()},
      mouse_present_(mouse_present),
      frame_(size_t(FRAME_WIDTH) * FRAME_HEIGHT),
      // No rendered pixel has a top byte: the first picture differs everywhere.
      shown_(frame_.size(), 0xFFFFFFFFu),
      rgba_(frame_.size())
{
}

void WebBackend::attach(Machine& machine)
{
    machine_ = &machine;
    window_input_.attach(machine);
    machine.mouse.connect(mouse_present_);
    machine.input.begin(stream_start_);
    machine.input.set_source(recorded_ != nullptr ? recorded_ : this);
    // The machine's clock runs up to a tick ahead of real time: a change is sounded when real time
    // gets to it, so that the notes of a tick keep their lengths.
    machine.speaker.on_change = [this] {
        const uint64_t machine_ns = machine_->input.now_ns();
        const uint64_t real = real_ns();
        const double ahead_ms = pace_ == nullptr && machine_ns > real ? double(std::min(machine_ns - real, TICK_NS)) / 1e6 : 0.0;
        page_speaker(machine_->speaker.divisor(), machine_->speaker.enabled(), ahead_ms);
    };
}

uint64_t WebBackend::real_ns() const
{
    return static_cast<uint64_t>(std::max(0.0, page_now_ms() - start_ms_) * 1e6);
}

// As in the desktop's window (sdl_backend.cpp): only at the hold that begins a tick, and at the end
// of a wait, does anything reach the program or the page.
void WebBackend::poll()
{
    InputStream& input = machine_->input;
    const uint32_t tick = ticks_from_ns(input.now_ns());
    input.advance(POLL_NS);
    const uint32_t new_tick = ticks_from_ns(input.now_ns());
    if (new_tick == tick) {
        deliver_input(*machine_);
        return;
    }
    keep_up_until(uint64_t{new_tick} * TICK_NS, true);
    if (pace_ == nullptr && new_tick % TICKS_BETWEEN_DATES == 0) {
        window_input_.note_date(local_date());
    }
    take_input();
}

void WebBackend::set_title(const std::string& title) { page_set_title(title.c_str()); }

void WebBackend::pass_time_ns(uint64_t ns)
{
    InputStream& input = machine_->input;
    input.advance(ns);
    keep_up_until(input.now_ns(), false);
    take_input();
}

// The page's input and the stalls of the real computer enter the stream here, and are delivered.
void WebBackend::take_input()
{
    if (machine_->window_close.in_match != told_in_match_) {
        told_in_match_ = machine_->window_close.in_match;
        page_in_match(told_in_match_);
    }
    if (pace_ == nullptr) {
        window_input_.catch_up(real_ns());
    }
    taking_input_ = true;
    deliver_input(*machine_);
    taking_input_ = false;
}

void WebBackend::produce(InputStream&)
{
    if (!taking_input_) {
        return;
    }
    handle_events();
    repeat_if_due(real_ns());
}

void WebBackend::keep_up_until(uint64_t until_ns, bool stop_for_input)
{
    if (pace_ != nullptr) {
        keep_pace_until(until_ns);
        return;
    }
    for (;;) {
        const uint64_t real = real_ns();
        present_if_due(real);
        if (real >= until_ns) {
            // Behind real time, the machine runs on without a hold: the browser still gets its turn.
            yield_if_busy(real);
            return;
        }
        if (input_takeable()) {
            // Only input the program gets ends a hold: a browser's repeat that the keyboard would
            // not have made is taken and the hold goes on.
            const uint64_t pushed = machine_->input.pushed();
            handle_events();
            if (stop_for_input && machine_->input.pushed() != pushed) {
                return;
            }
            continue;
        }
        if (window_input_.next_repeat_ns() <= real) {
            if (stop_for_input) {
                return;
            }
            repeat_if_due(real);
        }
        wait_until(std::min(until_ns, next_due_ns(real)));
    }
}

// A replay takes its input from the recording: the page's keys only steer the pace, and the
// machine's clock runs as the pace lets it.
void WebBackend::keep_pace_until(uint64_t until_ns)
{
    for (;;) {
        const uint64_t real = real_ns();
        present_if_due(real);
        handle_events();
        const uint64_t target = pace_->real_for(until_ns, real);
        if (real >= target) {
            yield_if_busy(real);
            return;
        }
        // A recording still coming (a watched match) is looked at again soon for what has come
        // meanwhile.
        const uint64_t look = pace_->live() ? real + ReplayPace::LOOK_NS : ReplayPace::NEVER;
        wait_until(std::min({target, next_due_ns(real), look}));
    }
}

uint64_t WebBackend::next_due_ns(uint64_t real_ns) const
{
    const uint64_t picture_ns = watch_.differs(*machine_, real_ns) ? next_frame_ns_ : next_blink_ns(*machine_, real_ns);
    return std::min(picture_ns, window_input_.next_repeat_ns());
}

void WebBackend::repeat_if_due(uint64_t real_ns)
{
    if (pace_ == nullptr) {
        window_input_.repeat_if_due(real_ns, shift_held_);
    }
}

void WebBackend::wait_until(uint64_t wake_ns)
{
    const uint64_t now = real_ns();
    page_wait(wake_ns > now ? double(wake_ns - now) / 1e6 : 0.0);
    last_yield_ns_ = real_ns();
}

void WebBackend::yield_if_busy(uint64_t real_ns)
{
    if (real_ns - last_yield_ns_ >= BUSY_SLICE_NS) {
        wait_until(real_ns);
    }
}

bool WebBackend::present_if_due(uint64_t real_ns)
{
    const bool shown = machine_->mouse.pointer_visible();
    if (shown != pointer_shown_) {
        pointer_shown_ = shown;
        page_pointer_shown(shown);
    }
    if (real_ns < next_frame_ns_ || !watch_.changed(*machine_, real_ns)) {
        return false;
    }
    render_frame(*machine_, real_ns, frame_.data());
    // Only the rows from the first that changed to the last go to the page, as the window updates
    // only what changed: a falling piece sends a strip, not the whole picture.
    int first = 0;
    int last = FRAME_HEIGHT - 1;
    while (first <= last && row_equal(frame_, shown_, first)) {
        ++first;
    }
    while (last > first && row_equal(frame_, shown_, last)) {
        --last;
    }
    if (first > last) {
        return false;
    }
    const size_t from = size_t(first) * FRAME_WIDTH;
    const size_t end = size_t(last + 1) * FRAME_WIDTH;
    std::copy(frame_.begin() + std::ptrdiff_t(from), frame_.begin() + std::ptrdiff_t(end), shown_.begin() + std::ptrdiff_t(from));
    std::transform(frame_.begin() + std::ptrdiff_t(from), frame_.begin() + std::ptrdiff_t(end), rgba_.begin() + std::ptrdiff_t(from), rgba_of);
    page_show_rows(reinterpret_cast<const uint8_t*>(rgba_.data()), first, last + 1 - first);
    next_frame_ns_ = std::max(next_frame_ns_ + FRAME_PERIOD_NS, real_ns + FRAME_PERIOD_NS / 2);
    return true;
}

bool WebBackend::input_takeable() const
{
    const PageEventKind next = page_peek_event();
    return next != PageEventKind::NONE && !(next == PageEventKind::POINTER_BUTTONS && pace_ == nullptr && window_input_.holds_back_button());
}

void WebBackend::handle_events()
{
    PageEvent event{};
    while (input_takeable()) {
        const bool button = page_peek_event() == PageEventKind::POINTER_BUTTONS;
        page_take_event(&event);
        handle(event);
        // A click often brings its press and release in one go; the program reads the buttons
        // between two points, so the rest waits for the next one.
        if (button && pace_ == nullptr) {
            return;
        }
    }
}

void WebBackend::handle(const PageEvent& event)
{
    switch (event.kind) {
    case PageEventKind::KEY_DOWN:
    case PageEventKind::KEY_UP:
        handle_key(event);
        break;
    case PageEventKind::POINTER_MOVE:
        if (pace_ == nullptr) {
            window_input_.pointer_at(event.x, event.y);
        }
        break;
    case PageEventKind::POINTER_BUTTONS:
        if (pace_ == nullptr) {
            window_input_.pointer_at(event.x, event.y);
            window_input_.set_buttons(static_cast<uint8_t>(event.buttons));
        }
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
    if (pace_ != nullptr) {
        if (event.kind == PageEventKind::KEY_DOWN && !pace_->key(usage, real_ns(), machine_->input.now_ns())) {
            throw ProgramEnd{0};
        }
        return;
    }
    shift_held_ = event.shift != 0;
    if (event.kind == PageEventKind::KEY_UP) {
        window_input_.key_up(usage);
        return;
    }
    if (window_input_.key_down(usage, event.repeat != 0, shift_held_, event.alt != 0, real_ns())) {
        page_toggle_full_screen();
    }
    // The browser gives the character the key types with the key.
    window_input_.text_typed(event.text);
}
