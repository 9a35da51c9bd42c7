#pragma once
#include <cstdint>

#include "platform/bios_keyboard.h"
#include "platform/keyboard_line.h"
#include "platform/mouse.h"
#include "platform/printer.h"
#include "platform/speaker.h"
#include "platform/typematic.h"
#include "platform/video.h"
#include "platform/window_close.h"

struct Date {
    int year;
    int month;
    int day;
};

// Thrown to leave the program from anywhere: the window was closed, or the program itself ends
// (the leave-play key). main catches it, puts the machine back and returns the status.
struct ProgramEnd {
    int status = 0;
};

struct Machine;

// What drives the machine: a real window with sound and input, or the virtual machine of the tests.
class Backend {
public:
    virtual ~Backend() = default;
    // Wires the backend's listeners into a freshly booted machine.
    virtual void attach(Machine& machine) = 0;
    // Time since the program started; never goes back.
    virtual uint64_t elapsed_ns() = 0;
    // The BIOS tick count when the program started: the PC counts from midnight, so that a program
    // seeding its random numbers from the count plays differently each time. From there the count
    // only grows, also past midnight.
    virtual uint32_t first_tick() = 0;
    // Every poll of the programs (clock, keys, mouse) passes here: pending input is delivered as
    // interrupts and key words, the picture is shown when the display is due, and when nothing is
    // due the processor is given up for a moment. May throw ProgramEnd.
    virtual void poll() = 0;
    // Busy waits and sleeps: lets the time pass while keeping the window alive. May throw ProgramEnd.
    virtual void pass_time_ns(uint64_t ns) = 0;
    virtual Date today() = 0;
};

struct Machine {
    Video video;
    KeyboardLine keyboard_line;
    BiosKeyboard bios_keyboard;
    Speaker speaker;
    Printer printer;
    Mouse mouse;
    // What the program chose of the backend: how held keys repeat, what a closed window does.
    RepeatSetting key_repeat;
    WindowClose window_close;
    Backend* backend = nullptr;
};

// The one machine the program runs on. Reached on every byte the programs draw, so the accessor is
// inline.
extern Machine the_machine;
inline Machine& machine() { return the_machine; }

// The backends' one way to report that the window was closed: throws ProgramEnd unless the program
// asks first (window_close.asks).
void window_closed(Machine& machine);

// Power-on: every device in its initial state (text mode, standard palette, empty buffers, speaker
// off, no handler), then the backend attached. Tests boot a fresh machine for each case.
void boot_machine(Backend& backend);
