#pragma once
#include <cstdint>

#include "platform/input/clock.h"
#include "platform/machine.h"
#include "platform/keyboard/typematic.h"

// What a window makes of the user's keyboard and mouse, the desktop's window and the browser's page
// alike: events of the machine's input stream, stamped with the machine's time of the point that
// takes them. The window gives its events as they come, each key by its USB HID usage id and the
// pointer in the picture's pixels; the decisions are taken here:
// - the keyboard's auto-repeat (typematic.h), which the window's clock drives;
// - a key press is a key's make code while the program's handler is installed, and likewise for a
//   key that types no text; else the key's BIOS word is made from the text it types in the user's
//   layout (key_events.h), which the window hands over after the key;
// - Alt+Enter is the window's own (it switches the full screen): the program never sees it, down
//   to its release;
// - while the program shows its pointer, a button change waits until the program has read the
//   buttons as the last change left them (holds_back_button).
// Both windows hold the machine's clock back against real time the same way, and when real time
// runs ahead the clock jumps (catch_up) and the date moves on (note_date) as events of the stream.
class WindowInput {
public:
    void attach(Machine& machine) { machine_ = &machine; }
    void set_rate(uint64_t delay_ns, uint64_t interval_ns) { typematic_.set_rate(delay_ns, interval_ns); }

    // A key pressed (repeat false) or repeated by the desktop (repeat true) at real_ns, the
    // window's own time. True when it is Alt+Enter's first press: the window switches the full
    // screen.
    bool key_down(uint16_t usage, bool repeat, bool shift, bool alt, uint64_t real_ns);
    void key_up(uint16_t usage);
    // The text, in UTF-8, that the last key pressed typed.
    void text_typed(const char* utf8);
    // The keyboard's own repeats due by real_ns; shift says whether Shift is held now.
    void repeat_if_due(uint64_t real_ns, bool shift);
    uint64_t next_repeat_ns() const { return typematic_.next_repeat_ns(); }

    void pointer_at(int x, int y);
    void set_buttons(uint8_t held);
    uint8_t buttons() const { return buttons_; }
    // Whether a change of the buttons must wait for the program to read them first.
    bool holds_back_button() const;

    // The real computer fell more than a tick behind (a stall, a slow frame): the machine's clock
    // jumps to real time, as an event of the stream, so that a replay jumps at the same point.
    static constexpr uint64_t CATCH_UP_AFTER_NS = TICK_NS;
    void catch_up(uint64_t real_ns);
    // Midnight passed on this computer's clock.
    void note_date(Date today);

private:
    void push(InputKind kind, uint16_t a, uint32_t b = 0);

    Machine* machine_ = nullptr;
    Typematic typematic_;
    // The key whose character the next typed text is, or NO_TEXT_KEY when that key already gave
    // its BIOS word.
    static constexpr uint32_t NO_TEXT_KEY = 0x10000;
    uint32_t text_key_ = 0;
    // The Enter of Alt+Enter, kept from the program down to its release.
    uint16_t swallowed_key_ = 0;
    int pointer_x_ = -1, pointer_y_ = -1;   // where the stream last put the pointer
    uint8_t buttons_ = 0;                   // the buttons as the stream last set them
};
