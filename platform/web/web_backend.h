#pragma once
#include <cstdint>
#include <vector>

#include "platform/video/frame.h"
#include "platform/machine.h"
#include "platform/input/window_input.h"

struct PageEvent;

// The machine in a browser page: the picture on the page's canvas, the speaker through Web Audio,
// the keyboard by its physical keys and the mouse over the canvas, all through the page of
// page.js. As in the desktop's window, the machine's clock is the virtual one of the input stream
// and the page only holds it back: a program spins through the polls of a tick at once and is then
// held at the tick's start until real time gets there, the browser having the processor
// meanwhile, until the next frame, the next repeat of a held key or the next input. The page's
// input enters the stream at those holds and at the end of every wait, stamped with the machine's
// time there, so that a run in the page is a function of its events: it is recorded and replays
// like the window's. A program busy for longer than a moment still gives the browser the processor
// now and then, so that the page keeps drawing and listening.
class WebBackend : public Backend, public InputSource {
public:
    explicit WebBackend(bool mouse_present);

    bool play_back(InputSource* recorded, ReplayPace* pace) override
    {
        recorded_ = recorded;
        pace_ = pace;
        return true;
    }
    void attach(Machine& machine) override;
    void poll() override;
    void pass_time_ns(uint64_t ns) override;
    // The window's title is the page's, and what it says of the match is shown beside the canvas.
    void set_title(const std::string& title) override;
    // InputSource: the page's keys and mouse since the last hold.
    void produce(InputStream& stream) override;

private:
    // Real time since the program started: what the picture and the keyboard's auto-repeat run on.
    uint64_t real_ns() const;
    // Holds the machine until real time reaches until_ns or, for a poll (stop_for_input), until
    // input arrives, whichever comes first.
    void keep_up_until(uint64_t until_ns, bool stop_for_input);
    void keep_pace_until(uint64_t until_ns);
    void take_input();
    // Whether the page's queue holds input that handle_events takes.
    bool input_takeable() const;
    void handle_events();
    void handle(const PageEvent& event);
    void handle_key(const PageEvent& event);
    bool present_if_due(uint64_t real_ns);
    void repeat_if_due(uint64_t real_ns);
    // The next moment something is due without input: a frame with a changed picture, the next
    // blink phase, the next repeat of a held key.
    uint64_t next_due_ns(uint64_t real_ns) const;
    void wait_until(uint64_t wake_ns);
    void yield_if_busy(uint64_t real_ns);

    double start_ms_ = 0;
    StreamStart stream_start_;
    bool mouse_present_ = true;
    Machine* machine_ = nullptr;
    FrameWatch watch_;
    // The picture as rendered (0x00RRGGBB), the one last shown, and the page's copy of it in the
    // canvas's byte order: only the rows that differ go to the page.
    std::vector<uint32_t> frame_;
    std::vector<uint32_t> shown_;
    std::vector<uint32_t> rgba_;
    uint64_t next_frame_ns_ = 0;
    uint64_t last_yield_ns_ = 0;
    bool taking_input_ = false;   // a hold or a wait's end: the page's input is taken
    bool pointer_shown_ = false;
    bool told_in_match_ = false;
    InputSource* recorded_ = nullptr;
    ReplayPace* pace_ = nullptr;
    // Browsers repeat held keys as the desktop does, which leaves Ctrl, Shift and Alt alone: those
    // repeat from here, at the PC's own rate, since a page cannot learn the desktop's.
    WindowInput window_input_;
    bool shift_held_ = false;
};
