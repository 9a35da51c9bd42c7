#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <ctime>
#include <thread>

#include "platform/input/clock.h"
#include "platform/input/wall_clock.h"
#include "platform/video/frame.h"
#include "platform/input/input_delivery.h"
#include "platform/input/replay_pace.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_gamepads.h"
#include "platform/sdl/sdl_speaker.h"

namespace {

constexpr uint64_t PUMP_INTERVAL_NS = 1'000'000;
// How long a newly plugged gamepad, a signal or the screen saver may wait for SDL's pump.
constexpr uint64_t SDL_PUMP_NS = 250'000'000;

uint8_t button_bit(uint8_t sdl_button)
{
    switch (sdl_button) {
    case SDL_BUTTON_LEFT:
        return Mouse::LEFT_BUTTON;
    case SDL_BUTTON_RIGHT:
        return Mouse::RIGHT_BUTTON;
    default:
        return 0;
    }
}

}  // namespace

SdlBackend::SdlBackend(const char* title, bool mouse_present)
    : start_(std::chrono::steady_clock::now()),
      stream_start_{ticks_since_midnight(), local_date()},
      title_(title),
      mouse_present_(mouse_present),
      speaker_(std::make_unique<SdlSpeaker>(start_, title_))
{
}

SdlBackend::~SdlBackend()
{
    if (machine_ != nullptr) {
        machine_->speaker.on_change = nullptr;
        machine_->input.set_source(nullptr);
    }
    speaker_.reset();
    gamepads_.reset();
    display_.reset();
    SDL_Quit();
}

void SdlBackend::attach(Machine& machine)
{
    machine_ = &machine;
    window_input_.attach(machine);
    machine.mouse.connect(mouse_present_);
    machine.input.begin(stream_start_);
    machine.input.set_source(this);
    if (recorded_ != nullptr) {
        machine.input.set_source(recorded_);
    }
    // The machine's clock is at most a tick ahead of the sound card's, which renders a buffer
    // behind: every change still falls on the sample of its time.
    machine.speaker.on_change = [this] {
        speaker_->change(machine_->input.now_ns(), machine_->speaker.divisor(), machine_->speaker.enabled());
    };
}

uint64_t SdlBackend::real_ns() const
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
}

void SdlBackend::set_title(const std::string& title)
{
    title_ = title;
    if (display_ != nullptr) {
        display_->set_title(title);
    }
}

// The window opens with the program's first poll or wait, so that a program that ends at once
// (a data file missing at start-up) only prints its message.
void SdlBackend::open_display()
{
    if (display_lost_) {
        // A program that asks before it ends goes on after its window was destroyed: it gets a
        // new one to ask in. The new window comes first, so that the video and the X connection
        // stay up while the old one is let go.
        display_lost_ = false;
        std::unique_ptr<SdlDisplay> old = std::move(display_);
        display_ = std::make_unique<SdlDisplay>(title_);
        x_connection_ = display_->x_connection();
        old.reset();
        next_frame_ns_ = 0;
    }
    if (display_ == nullptr) {
        display_ = std::make_unique<SdlDisplay>(title_);
        gamepads_ = std::make_unique<SdlGamepads>();
        x_connection_ = display_->x_connection();
        if (const std::optional<KeyRepeatRate> rate = display_->key_repeat()) {
            window_input_.set_rate(rate->delay_ns, rate->interval_ns);
            gamepads_->set_rate(rate->delay_ns, rate->interval_ns);
        }
        show_replay_title();
    }
}

// A replay's window says so in its title, with what the replay does: the program's picture is
// the recorded run's, untouched.
void SdlBackend::show_replay_title()
{
    if (pace_ != nullptr && display_ != nullptr) {
        display_->set_title(pace_->title(title_));
    }
}

// The recording's run is over: the program ends there, as on the headless machine.
void SdlBackend::end_replay_if_over() const
{
    if (pace_ != nullptr && pace_->run_over(machine_->input.now_ns())) {
        throw ProgramEnd{0};
    }
}

void SdlBackend::hold_picture()
{
    if (pace_ == nullptr || display_ == nullptr) {
        return;
    }
    pace_->hold();
    show_replay_title();
    try {
        for (;;) {
            const uint64_t real = serve_replay_window();
            wait_for_input_until(next_due_ns(real), false);
        }
    } catch (const ProgramEnd&) {
        // Escape or the window closed.
    }
}

// A program spins through the polls of a tick at once and is then held at the tick's start until
// real time gets there: a waiting program wakes about once a tick, and a key pressed meanwhile ends
// the hold, so that it is seen without delay. Only there (and at the end of a wait) does anything
// reach the program or the screen, so the other polls of a tick cost nothing but the clock: the
// program's picture changes at the holds only, since it has run through the whole tick by then.
void SdlBackend::poll()
{
    open_display();
    InputStream& input = machine_->input;
    const uint32_t tick = ticks_from_ns(input.now_ns());
    input.advance(POLL_NS);
    const uint32_t new_tick = ticks_from_ns(input.now_ns());
    if (new_tick == tick) {
        deliver_input(*machine_);
    } else {
        keep_up_until(uint64_t{new_tick} * TICK_NS, true);
        note_date();
        take_input();
    }
    end_replay_if_over();
}

// The desktop's input and the stalls of the real computer enter the stream here, and are delivered.
void SdlBackend::take_input()
{
    catch_up();
    taking_input_ = true;
    deliver_input(*machine_);
    taking_input_ = false;
    closed_ = false;
}

void SdlBackend::pass_time_ns(uint64_t ns)
{
    open_display();
    InputStream& input = machine_->input;
    input.advance(ns);
    keep_up_until(input.now_ns(), false);
    take_input();
    end_replay_if_over();
}

void SdlBackend::keep_alive()
{
    open_display();
    const uint64_t real = real_ns();
    speaker_->rest(machine_->input.now_ns());
    present_if_due(real);
    handle_events();
    repeat_if_due(real);
}

void SdlBackend::keep_up_until(uint64_t until_ns, bool stop_for_input)
{
    if (pace_ != nullptr) {
        keep_pace_until(until_ns);
        return;
    }
    for (;;) {
        const uint64_t real = real_ns();
        speaker_->rest(machine_->input.now_ns());
        present_if_due(real);
        if (real >= until_ns || closed_) {
            return;
        }
        // Input that comes during a wait is taken at once, so that the desktop's queue is empty
        // for the next sleep, and delivered as the wait ends.
        if (queued_input_takeable()) {
            // Only input the program gets ends a hold: a desktop's repeat that the keyboard would
            // not have made, or a window event, is taken and the hold goes on.
            const uint64_t pushed = machine_->input.pushed();
            handle_events();
            if (stop_for_input && (machine_->input.pushed() != pushed || closed_)) {
                return;
            }
            continue;
        }
        if (std::min(window_input_.next_repeat_ns(), gamepads_->next_repeat_ns()) <= real) {
            if (stop_for_input) {
                return;
            }
            repeat_if_due(real);
        }
        const bool held = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
        wait_for_input_until(std::min(until_ns, next_due_ns(real)), held);
    }
}

// The queue only: the wait that follows asks the window system first thing, and returns at once
// when it brought something, so that asking here too would ask twice at every wake-up.
bool SdlBackend::queued_input_takeable() const
{
    SDL_Event event{};
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && !holds_back(event);
}

// A shown replay's round of the window's own work: the speaker, the picture and the desktop's
// events, which reach only the pace. The real time it was done at.
uint64_t SdlBackend::serve_replay_window()
{
    const uint64_t real = real_ns();
    speaker_->rest(machine_->input.now_ns());
    present_if_due(real);
    pump_sdl(real);
    handle_events();
    return real;
}

// A replay takes its input from the recording: the window's keys only steer the pace, and the
// machine's clock runs as the pace lets it.
void SdlBackend::keep_pace_until(uint64_t until_ns)
{
    for (;;) {
        const uint64_t real = serve_replay_window();
        const uint64_t target = pace_->real_for(until_ns, real);
        if (real >= target) {
            return;
        }
        // A recording still coming is looked at again soon for what has come meanwhile.
        const uint64_t look = pace_->live() ? real + ReplayPace::LOOK_NS : ReplayPace::NEVER;
        wait_for_input_until(std::min({target, next_due_ns(real), look}), false);
    }
}

void SdlBackend::catch_up()
{
    if (pace_ == nullptr) {
        window_input_.catch_up(real_ns());
    }
}

void SdlBackend::note_date()
{
    if (pace_ == nullptr) {
        window_input_.note_date(local_date());
    }
}

void SdlBackend::produce(InputStream&)
{
    if (!taking_input_) {
        return;
    }
    handle_events();
    repeat_if_due(real_ns());
}

uint64_t SdlBackend::next_due_ns(uint64_t now_ns) const
{
    const uint64_t picture_ns = display_->pending(*machine_, now_ns) ? next_frame_ns_ : next_blink_ns(*machine_, now_ns);
    return std::min({picture_ns, window_input_.next_repeat_ns(), gamepads_->next_repeat_ns()});
}

// Nothing is due before then, unless the user does something: sleep until then, and wake at once
// for input (unless input is already there and held back), so that a waiting program costs next to
// nothing and still gets its keys without delay. SDL waits in whole milliseconds: the wait ends up
// to a millisecond late rather than early, so that it takes one wake-up and not two. Lateness does
// not add up, since every hold aims at the machine's own time.
void SdlBackend::wait_for_input_until(uint64_t wake_ns, bool input_held)
{
    const uint64_t now = real_ns();
    if (wake_ns <= now) {
        return;
    }
    if (input_held) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(wake_ns - now));
        return;
    }
    const uint64_t ms = (wake_ns - now + 999'999) / 1'000'000;
    wait_for_window_events(static_cast<int>(std::min<uint64_t>(ms, INT32_MAX)));
    // The wait has asked the window system for its events as it ended.
    last_pump_ns_ = real_ns();
}

// On an X server the wait is for its socket, once the connection holds nothing unread: SDL's own
// wait asks the connection twice more every time, and its pump reads the socket four times and
// looks for new gamepads, for signals and at the screen saver: measured, more than half the cost
// of the wake-up itself. So SDL pumps when the connection brought something, and at least every
// SDL_PUMP_NS for the rest. Joysticks are not on that socket, and SDL reads them by polling.
void SdlBackend::wait_for_window_events(int ms)
{
    if (!x_connection_.has_value() || SDL_NumJoysticks() > 0) {
        SDL_WaitEventTimeout(nullptr, ms);
        last_sdl_pump_ns_ = real_ns();
        return;
    }
    const uint64_t now = real_ns();
    if (now - last_sdl_pump_ns_ >= SDL_PUMP_NS || x_events_waiting(*x_connection_)) {
        pump_sdl(now);
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            return;
        }
    }
    pollfd socket{x_connection_->socket, POLLIN, 0};
    // A signal (Ctrl+C at the terminal) ends the wait, and SDL's pump turns it into a close.
    if (::poll(&socket, 1, ms) != 0) {
        pump_sdl(real_ns());
    }
}

void SdlBackend::pump_sdl(uint64_t real_ns)
{
    SDL_PumpEvents();
    last_pump_ns_ = real_ns;
    last_sdl_pump_ns_ = real_ns;
}

void SdlBackend::repeat_if_due(uint64_t real_ns)
{
    window_input_.repeat_if_due(real_ns, (SDL_GetModState() & KMOD_SHIFT) != 0);
    gamepads_->repeat_if_due(*machine_, real_ns);
}

bool SdlBackend::present_if_due(uint64_t now_ns)
{
    if (now_ns < next_frame_ns_ || display_ == nullptr) {
        return false;
    }
    update_cursor();
    // Only a frame sent takes the display's time: a change that comes to a still screen (a key
    // pressed in a menu) is shown at once, not when the next refresh would have been.
    if (!display_->show(*machine_, now_ns)) {
        return false;
    }
    const uint64_t period = display_->frame_period_ns();
    // After a long stall the next frame is one period away, not a burst of missed ones.
    next_frame_ns_ = std::max(next_frame_ns_ + period, now_ns + period / 2);
    return true;
}

SdlBackend::Taken SdlBackend::handle_events()
{
    // Asking the window system for its events takes system calls; a poll right after the last one
    // takes what has arrived, and input is at most a millisecond late.
    const uint64_t now = real_ns();
    if (now - last_pump_ns_ >= PUMP_INTERVAL_NS) {
        pump_sdl(now);
    }
    Taken taken = Taken::NOTHING;
    SDL_Event event{};
    while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (holds_back(event)) {
            return Taken::HELD_BACK;
        }
        SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        taken = Taken::SOME;
        // A click often brings its press and release in one go; the program reads the buttons
        // between two points, so the rest waits for the next one.
        if (handle(event) == Pause::AFTER_THIS) {
            return Taken::HELD_BACK;
        }
    }
    return taken;
}

bool SdlBackend::holds_back(const SDL_Event& event) const
{
    const bool button = (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) && pace_ == nullptr;
    return button && window_input_.holds_back_button();
}

SdlBackend::Pause SdlBackend::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_SYSWMEVENT:
        // The only one let through: the window is destroyed. It is a closed window.
        display_lost_ = true;
        [[fallthrough]];
    case SDL_QUIT:
        if (pace_ != nullptr) {
            pace_->leave();
            throw ProgramEnd{0};
        }
        machine_->input.push({machine_->input.now_ns(), InputKind::CLOSE, 0, 0});
        closed_ = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handle_key(event);
        break;
    case SDL_TEXTINPUT:
        if (pace_ == nullptr) {
            window_input_.text_typed(event.text.text);
        }
        break;
    case SDL_MOUSEMOTION:
        handle_mouse(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        handle_mouse(event.button.x, event.button.y);
        const uint8_t bit = button_bit(event.button.button);
        if (bit == 0 || pace_ != nullptr) {
            return Pause::NONE;
        }
        const uint8_t held = window_input_.buttons();
        window_input_.set_buttons(static_cast<uint8_t>(event.type == SDL_MOUSEBUTTONDOWN ? held | bit : held & ~bit));
        return Pause::AFTER_THIS;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_LEAVE:
            pointer_in_window_ = false;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            display_->redraw();
            break;
        default:
            break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
        display_->redraw();
        break;
    default:
        if (pace_ == nullptr) {
            gamepads_->handle(*machine_, event, real_ns());
        }
        break;
    }
    return Pause::NONE;
}

void SdlBackend::handle_key(const SDL_Event& event)
{
    const SDL_KeyboardEvent& key = event.key;
    const auto usage = static_cast<uint16_t>(key.keysym.scancode);
    if (pace_ != nullptr) {
        if (event.type == SDL_KEYDOWN && !pace_->key(usage, real_ns(), machine_->input.now_ns())) {
            throw ProgramEnd{0};
        }
        show_replay_title();
        return;
    }
    if (event.type == SDL_KEYUP) {
        window_input_.key_up(usage);
        return;
    }
    // SDL repeats a held key with repeat set: the keyboard's auto-repeat, a make code again.
    const bool full_screen = window_input_.key_down(usage, key.repeat != 0, (key.keysym.mod & KMOD_SHIFT) != 0,
                                                    (key.keysym.mod & KMOD_ALT) != 0, real_ns());
    if (full_screen) {
        display_->toggle_fullscreen();
    }
}

void SdlBackend::handle_mouse(int window_x, int window_y)
{
    pointer_in_window_ = true;
    pointer_window_x_ = window_x;
    pointer_window_y_ = window_y;
    if (pace_ != nullptr) {
        return;
    }
    const Letterbox box = display_->window_letterbox();
    window_input_.pointer_at(picture_coordinate(window_x, box.x, box.width, FRAME_WIDTH),
                             picture_coordinate(window_y, box.y, box.height, FRAME_HEIGHT));
}

void SdlBackend::update_cursor()
{
    const Letterbox box = display_->window_letterbox();
    const bool over_picture = pointer_in_window_ && pointer_window_x_ >= box.x && pointer_window_x_ < box.x + box.width &&
                              pointer_window_y_ >= box.y && pointer_window_y_ < box.y + box.height;
    display_->show_cursor(!(over_picture && machine_->mouse.pointer_visible()));
}
