#pragma once
#include <cstdint>
#include <string>

#include "platform/keyboard/bios_keyboard.h"
#include "platform/input/input_stream.h"
#include "platform/keyboard/keyboard_line.h"
#include "platform/mouse/mouse.h"
#include "platform/printer/printer.h"
#include "platform/sound/speaker.h"
#include "platform/keyboard/typematic.h"
#include "platform/video/video.h"
#include "platform/input/window_close.h"

// Thrown to leave the program from anywhere: the window was closed, or the program itself ends
// (the leave-play key). main catches it, puts the machine back and returns the status.
struct ProgramEnd {
    int status = 0;
};

struct Machine;
class ReplayPace;

// What drives the machine: a real window with sound and input, or the virtual machine of the tests.
class Backend {
public:
    virtual ~Backend() = default;
    // Wires the backend's listeners and its input into a freshly booted machine, and begins the
    // machine's input stream (its clock, the first tick, the date).
    virtual void attach(Machine& machine) = 0;
    // Every poll of the programs (clock, keys, mouse) passes here: the machine's clock moves on by
    // POLL_NS, the input due by then is delivered as interrupts and key words, and the picture is
    // shown when the display is due. May throw ProgramEnd.
    virtual void poll() = 0;
    // Busy waits and sleeps: the clock moves on by exactly ns, the window kept alive meanwhile.
    // May throw ProgramEnd.
    virtual void pass_time_ns(uint64_t ns) = 0;
    // A recording shown: the program's input comes from it, at the pace given, which the window's
    // keys steer. Set before attach; false where the backend cannot show one.
    virtual bool play_back(InputSource* /*recorded*/, ReplayPace* /*pace*/) { return false; }
    // A recording shown to the end of its run: the window holds the last picture until the user
    // closes it (Escape or the close button). The program has ended; nothing reaches it.
    virtual void hold_picture() {}
    // Whether the machine's clock is held to real time, as in a window.
    virtual bool real_time() const { return false; }
    // Between two points, while the clock stands (a network match waiting for the other
    // machine): the picture shown, the sound kept going and the user's input taken into the
    // stream, at once; the clock does not move.
    virtual void keep_alive() {}
    // The window's title, where there is a window: the program's name, or what it waits for.
    virtual void set_title(const std::string& /*title*/) {}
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
    // The clock, the date and every input, whichever backend drives the machine.
    InputStream input;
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
