#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <thread>

#include "platform/clock.h"
#include "platform/frame.h"
#include "platform/key_events.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_gamepads.h"
#include "platform/sdl/sdl_speaker.h"

namespace {

// Empty polls in a row before poll starts to sleep: enough for a loop that takes one key from its
// slots a poll to work through all three. Each poll asks the window system for its events, a
// system call, so a waiting program must not spin through many.
constexpr int IDLE_POLLS_BEFORE_SLEEP = 4;
constexpr uint64_t PUMP_INTERVAL_NS = 1'000'000;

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

// Where the PC's tick count stands now: the ticks since local midnight.
uint32_t ticks_since_midnight()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    const uint64_t seconds = uint64_t(local.tm_hour) * 3600 + uint64_t(local.tm_min) * 60 + uint64_t(local.tm_sec);
    return ticks_from_ns(seconds * 1'000'000'000u + uint64_t(now.tv_nsec));
}

}  // namespace

SdlBackend::SdlBackend(const char* title, bool mouse_present)
    : start_(std::chrono::steady_clock::now()),
      first_tick_(ticks_since_midnight()),
      title_(title),
      mouse_present_(mouse_present),
      speaker_(std::make_unique<SdlSpeaker>(start_, title_))
{
}

SdlBackend::~SdlBackend()
{
    if (machine_ != nullptr) {
        machine_->speaker.on_change = nullptr;
    }
    speaker_.reset();
    gamepads_.reset();
    display_.reset();
    SDL_Quit();
}

void SdlBackend::attach(Machine& machine)
{
    machine_ = &machine;
    machine.mouse.connect(mouse_present_);
    machine.speaker.on_change = [this] {
        speaker_->change(elapsed_ns(), machine_->speaker.divisor(), machine_->speaker.enabled());
    };
}

uint64_t SdlBackend::elapsed_ns()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
}

Date SdlBackend::today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// The window opens with the program's first poll or wait, so that a program that ends at once
// (a data file missing at start-up) only prints its message.
void SdlBackend::open_display()
{
    if (display_ == nullptr) {
        display_ = std::make_unique<SdlDisplay>(title_);
        gamepads_ = std::make_unique<SdlGamepads>();
        if (const std::optional<KeyRepeatRate> rate = display_->key_repeat()) {
            typematic_.set_rate(rate->delay_ns, rate->interval_ns);
            gamepads_->set_rate(rate->delay_ns, rate->interval_ns);
        }
    }
}

void SdlBackend::poll()
{
    open_display();
    const bool input = handle_events();
    const uint64_t now = elapsed_ns();
    const uint32_t tick = ticks_from_ns(now);
    const bool new_tick = tick != last_tick_;
    last_tick_ = tick;
    const bool repeated = repeat_if_due(now);
    speaker_->rest(now);
    if (present_if_due(now) || input || new_tick || repeated) {
        idle_polls_ = 0;
        return;
    }
    // A program works through what it has (keys in its slots, a piece to move) polling as it
    // goes; only once it has polled a while with nothing new does it merely wait.
    if (++idle_polls_ < IDLE_POLLS_BEFORE_SLEEP) {
        return;
    }
    const uint64_t next_tick_ns = (now / TICK_NS + 1) * TICK_NS;
    wait_for_input_until(std::min(next_tick_ns, next_due_ns(now)));
}

uint64_t SdlBackend::next_due_ns(uint64_t now_ns) const
{
    const uint64_t picture_ns = display_->pending(*machine_, now_ns) ? next_frame_ns_ : next_blink_ns(*machine_, now_ns);
    return std::min({picture_ns, typematic_.next_repeat_ns(), gamepads_->next_repeat_ns()});
}

// Nothing is due before then, unless the user does something: sleep until then, and wake at once
// for input, so that a waiting program costs next to nothing and still gets its keys without delay.
// SDL waits in whole milliseconds; the rest of a shorter wait is slept exactly.
void SdlBackend::wait_for_input_until(uint64_t wake_ns)
{
    const uint64_t now = elapsed_ns();
    if (wake_ns <= now) {
        return;
    }
    const uint64_t ms = (wake_ns - now) / 1'000'000;
    if (ms > 0) {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint64_t>(ms, INT32_MAX)));
    } else {
        std::this_thread::sleep_for(std::chrono::nanoseconds(wake_ns - now));
    }
}

void SdlBackend::pass_time_ns(uint64_t ns)
{
    open_display();
    const uint64_t repaid_ns = std::min(overslept_ns_, ns);
    overslept_ns_ -= repaid_ns;
    const uint64_t end_ns = elapsed_ns() + ns - repaid_ns;
    for (;;) {
        handle_events();
        const uint64_t now = elapsed_ns();
        repeat_if_due(now);
        speaker_->rest(now);
        present_if_due(now);
        if (now >= end_ns) {
            // A stall longer than a tick (the window dragged, the machine busy) is not repaid.
            overslept_ns_ = std::min(overslept_ns_ + (now - end_ns), TICK_NS);
            return;
        }
        wait_for_input_until(std::min(end_ns, next_due_ns(now)));
    }
}

bool SdlBackend::repeat_if_due(uint64_t now_ns)
{
    const uint16_t usage = typematic_.take_due(now_ns);
    if (usage == 0) {
        return gamepads_->repeat_if_due(*machine_, now_ns);
    }
    key_repeated(*machine_, usage, (SDL_GetModState() & KMOD_SHIFT) != 0);
    return true;
}

bool SdlBackend::present_if_due(uint64_t now_ns)
{
    if (now_ns < next_frame_ns_) {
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

bool SdlBackend::handle_events()
{
    // Asking the window system for its events takes system calls; a poll right after the last one
    // takes what has arrived, and input is at most a millisecond late.
    const uint64_t now = elapsed_ns();
    if (now - last_pump_ns_ >= PUMP_INTERVAL_NS) {
        SDL_PumpEvents();
        last_pump_ns_ = now;
    }
    bool any = false;
    SDL_Event event{};
    while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (holds_back(event)) {
            break;
        }
        SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        any = true;
        // A click often brings its press and release in one go; the program reads the buttons
        // between two polls, so the rest waits for the next poll.
        if (handle(event) == Pause::AFTER_THIS) {
            break;
        }
    }
    return any;
}

// While the pointer shows, the program waits for a click and reads the buttons in every pass, but
// it may poll more than once a pass (for keys too): a button event then waits until the program has
// read the buttons as the last one left them, so that no click falls between two of its readings.
bool SdlBackend::holds_back(const SDL_Event& event) const
{
    const bool button = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
    return button && machine_->mouse.pointer_visible() && !machine_->mouse.buttons_seen();
}

SdlBackend::Pause SdlBackend::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        window_closed(*machine_);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handle_key(event);
        break;
    case SDL_TEXTINPUT:
        if (text_key_ != NO_TEXT_KEY) {
            text_typed(*machine_, static_cast<uint16_t>(text_key_), event.text.text);
        }
        text_key_ = 0;
        break;
    case SDL_MOUSEMOTION:
        handle_mouse(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        handle_mouse(event.button.x, event.button.y);
        const uint8_t bit = button_bit(event.button.button);
        const uint8_t buttons = machine_->mouse.peek().buttons;
        machine_->mouse.set_buttons(static_cast<uint8_t>(event.type == SDL_MOUSEBUTTONDOWN ? buttons | bit : buttons & ~bit));
        return bit != 0 ? Pause::AFTER_THIS : Pause::NONE;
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
        gamepads_->handle(*machine_, event, elapsed_ns());
        break;
    }
    return Pause::NONE;
}

void SdlBackend::handle_key(const SDL_Event& event)
{
    const SDL_KeyboardEvent& key = event.key;
    const auto usage = static_cast<uint16_t>(key.keysym.scancode);
    const bool enter = key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
    if (event.type == SDL_KEYUP) {
        typematic_.released(usage);
        if (usage == swallowed_key_) {
            swallowed_key_ = 0;
        } else {
            key_released(*machine_, usage);
        }
        text_key_ = 0;
        return;
    }
    if (key.repeat == 0) {
        typematic_.set_independent(machine_->key_repeat.independent);
        typematic_.pressed(usage, elapsed_ns());
    } else if (!typematic_.desktop_repeat(usage)) {
        text_key_ = NO_TEXT_KEY;
        return;
    }
    if (enter && (key.keysym.mod & KMOD_ALT) != 0) {
        if (key.repeat == 0) {
            display_->toggle_fullscreen();
        }
        swallowed_key_ = usage;
        text_key_ = NO_TEXT_KEY;
        return;
    }
    // SDL repeats a held key with repeat set: the keyboard's auto-repeat, a make code again.
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    if (machine_->keyboard_line.installed() || !key_types_text(usage)) {
        if (key.repeat == 0) {
            key_pressed(*machine_, usage, shift);
        } else {
            key_repeated(*machine_, usage, shift);
        }
        text_key_ = NO_TEXT_KEY;
    } else {
        text_key_ = usage;
    }
}

void SdlBackend::handle_mouse(int window_x, int window_y)
{
    pointer_in_window_ = true;
    pointer_window_x_ = window_x;
    pointer_window_y_ = window_y;
    const Letterbox box = display_->window_letterbox();
    machine_->mouse.move_to(picture_coordinate(window_x, box.x, box.width, FRAME_WIDTH),
                            picture_coordinate(window_y, box.y, box.height, FRAME_HEIGHT));
}

void SdlBackend::update_cursor()
{
    const Letterbox box = display_->window_letterbox();
    const bool over_picture = pointer_in_window_ && pointer_window_x_ >= box.x && pointer_window_x_ < box.x + box.width &&
                              pointer_window_y_ >= box.y && pointer_window_y_ < box.y + box.height;
    display_->show_cursor(!(over_picture && machine_->mouse.pointer_visible()));
}
