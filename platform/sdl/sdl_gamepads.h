#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/keyboard/gamepad_codes.h"
#include "platform/keyboard/typematic.h"

struct Machine;

// Up to two gamepads through SDL's game controller support and its mapping database, as keys on
// the keyboard line (platform/keyboard/gamepad_codes.h). The first pad plugged in is pad 1, the next pad 2;
// a pad unplugged leaves its place free for the next one plugged in, so that a player who plugs his
// pad back keeps his keys. A control held repeats like a held key, each on its own.
class SdlGamepads {
public:
    SdlGamepads();
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    void set_rate(uint64_t delay_ns, uint64_t interval_ns) { typematic_.set_rate(delay_ns, interval_ns); }
    // Takes a controller event; false for any other event.
    bool handle(Machine& machine, const SDL_Event& event, uint64_t now_ns);
    bool repeat_if_due(Machine& machine, uint64_t now_ns);
    uint64_t next_repeat_ns() const { return typematic_.next_repeat_ns(); }

private:
    static constexpr int STICK_AXES = 4;
    static constexpr int AXES = 6;
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        // Per axis, the control held by it: the stick direction or the trigger, or -1.
        std::array<int, AXES> held_by_axis{-1, -1, -1, -1, -1, -1};
    };

    void open(int device_index);
    void close(SDL_JoystickID id);
    int pad_of(SDL_JoystickID id) const;
    void press(Machine& machine, int pad, int control, uint64_t now_ns);
    void release(int pad, int control);
    void move_axis(Machine& machine, int pad, int axis, int value, uint64_t now_ns);

    bool started_ = false;
    std::array<Pad, GAMEPADS> pads_{};
    Typematic typematic_;
};
