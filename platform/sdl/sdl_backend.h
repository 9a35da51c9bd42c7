#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "platform/sdl/x_connection.h"
#include "platform/input/window_input.h"

class ReplayPace;
class SdlDisplay;
class SdlGamepads;
class SdlSpeaker;
union SDL_Event;

// The real machine: a window titled after the program, the speaker on the sound card, the keyboard
// and the mouse of the desktop. The machine's clock is the virtual one of the input stream; the
// window only holds it back so that it never runs more than a tick ahead of real time, sleeping
// meanwhile, and the desktop's input enters the stream stamped with the time of the poll or wait
// that takes it. The picture is refreshed at the display's rate from inside the programs' polls and
// waits; closing the window ends the program at its next poll or wait, so never while it writes a
// file (or, where the program asks first, tells it so). Gamepads are keys on the keyboard line
// (sdl_gamepads.h). The desktop always has a pointer; a program can still be started as on a PC
// without a mouse driver (mouse_present false), where the driver's reset finds no mouse.
class SdlBackend : public Backend, public InputSource {
public:
    explicit SdlBackend(const char* title, bool mouse_present = true);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool play_back(InputSource* recorded, ReplayPace* pace) override
    {
        recorded_ = recorded;
        pace_ = pace;
        return true;
    }

    void hold_picture() override;
    void attach(Machine& machine) override;
    void set_title(const std::string& title) override;
    void poll() override;
    void pass_time_ns(uint64_t ns) override;
    bool real_time() const override { return pace_ == nullptr; }
    void keep_alive() override;
    // InputSource: the desktop's keys, mouse and close since the last point.
    void produce(InputStream& stream) override;

private:
    // Real time since the program started: what the display, the sound card and the keyboard's
    // auto-repeat run on.
    uint64_t real_ns() const;
    void open_display();
    void show_replay_title();
    void end_replay_if_over() const;
    // Keeps the window alive until real time reaches the machine's time (until_ns) or, for a poll
    // (stop_for_input), until input arrives, whichever comes first.
    void keep_up_until(uint64_t until_ns, bool stop_for_input);
    void keep_pace_until(uint64_t until_ns);
    uint64_t serve_replay_window();
    void catch_up();
    void take_input();
    void note_date();
    enum class Taken : uint8_t { NOTHING, SOME, HELD_BACK };
    Taken handle_events();
    // Whether SDL's queue holds input that the next handle_events takes.
    bool queued_input_takeable() const;
    bool present_if_due(uint64_t real_ns);
    void repeat_if_due(uint64_t real_ns);
    // The next moment something is due without input: a frame with a changed picture, the next
    // blink phase, the next repeat of a held key.
    uint64_t next_due_ns(uint64_t now_ns) const;
    enum class Pause : uint8_t { NONE, AFTER_THIS };
    Pause handle(const SDL_Event& event);
    bool holds_back(const SDL_Event& event) const;
    void handle_key(const SDL_Event& event);
    void handle_mouse(int window_x, int window_y);
    void update_cursor();
    void wait_for_input_until(uint64_t wake_ns, bool input_held);
    void wait_for_window_events(int ms);
    void pump_sdl(uint64_t real_ns);

    std::chrono::steady_clock::time_point start_;
    StreamStart stream_start_;
    std::string title_;
    bool mouse_present_ = true;
    std::unique_ptr<SdlDisplay> display_;
    std::unique_ptr<SdlSpeaker> speaker_;
    std::unique_ptr<SdlGamepads> gamepads_;
    Machine* machine_ = nullptr;
    uint64_t next_frame_ns_ = 0;
    uint64_t last_pump_ns_ = 0;       // when the window system was last asked for its events
    uint64_t last_sdl_pump_ns_ = 0;   // SDL's own, with its look for gamepads, signals and the screen saver
    std::optional<XConnection> x_connection_;   // where the window has one
    bool closed_ = false;
    bool display_lost_ = false;   // the window was destroyed from outside
    bool taking_input_ = false;   // a hold or a wait's end: the desktop's input is taken
    InputSource* recorded_ = nullptr;
    ReplayPace* pace_ = nullptr;
    // The keyboard and the mouse as the stream's events (window_input.h).
    WindowInput window_input_;
    bool pointer_in_window_ = false;
    int pointer_window_x_ = 0;
    int pointer_window_y_ = 0;
};
