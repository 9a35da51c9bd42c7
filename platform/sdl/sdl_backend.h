#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/machine.h"
#include "platform/typematic.h"

class SdlDisplay;
class SdlGamepads;
class SdlSpeaker;
union SDL_Event;

// The real machine: a window titled after the program, the speaker on the sound card, the keyboard
// and the mouse of the desktop. The picture is refreshed at the display's rate from inside the
// programs' polls and waits; closing the window ends the program at its next poll or wait, so never
// while it writes a file (or, where the program asks first, tells it so). Gamepads are keys on the
// keyboard line (sdl_gamepads.h). The desktop always has a pointer; a program can still be started as on
// a PC without a mouse driver (mouse_present false), where the driver's reset finds no mouse.
class SdlBackend : public Backend {
public:
    explicit SdlBackend(const char* title, bool mouse_present = true);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void attach(Machine& machine) override;
    uint64_t elapsed_ns() override;
    uint32_t first_tick() override { return first_tick_; }
    void poll() override;
    void pass_time_ns(uint64_t ns) override;
    Date today() override;

private:
    // Each returns whether it did something, so that poll gives up the processor only when idle.
    void open_display();
    bool handle_events();
    bool present_if_due(uint64_t now_ns);
    bool repeat_if_due(uint64_t now_ns);
    // The next moment something is due without input: a frame with a changed picture, the next
    // blink phase, the next repeat of a held key.
    uint64_t next_due_ns(uint64_t now_ns) const;
    enum class Pause : uint8_t { NONE, AFTER_THIS };
    Pause handle(const SDL_Event& event);
    bool holds_back(const SDL_Event& event) const;
    void handle_key(const SDL_Event& event);
    void handle_mouse(int window_x, int window_y);
    void update_cursor();
    void wait_for_input_until(uint64_t wake_ns);

    std::chrono::steady_clock::time_point start_;
    uint32_t first_tick_ = 0;
    std::string title_;
    bool mouse_present_ = true;
    std::unique_ptr<SdlDisplay> display_;
    std::unique_ptr<SdlSpeaker> speaker_;
    std::unique_ptr<SdlGamepads> gamepads_;
    Machine* machine_ = nullptr;
    uint64_t next_frame_ns_ = 0;
    // How long the waits so far have overslept (a sleep ends late, a frame is drawn inside a
    // wait): the next wait is that much shorter, so that many short waits add up to their sum.
    uint64_t overslept_ns_ = 0;
    // Polls in a row in which nothing happened: no input, no new tick, no frame.
    int idle_polls_ = 0;
    uint32_t last_tick_ = 0;
    uint64_t last_pump_ns_ = 0;
    Typematic typematic_;
    // The key whose character the next typed text is, or NO_TEXT_KEY when that key already gave
    // its BIOS word.
    static constexpr uint32_t NO_TEXT_KEY = 0x10000;
    uint32_t text_key_ = 0;
    // The Enter of Alt+Enter, kept from the program down to its release.
    uint16_t swallowed_key_ = 0;
    bool pointer_in_window_ = false;
    int pointer_window_x_ = 0;
    int pointer_window_y_ = 0;
};
