#pragma once
#include <cstdint>
#include <vector>

#include "platform/video/frame.h"
#include "platform/machine.h"
#include "platform/keyboard/typematic.h"

struct PageEvent;

// The machine in a browser page: the picture on the page's canvas, the speaker through Web Audio,
// the keyboard by its physical keys and the mouse over the canvas, all through the page of
// page.js. The program's loops stay loops: where they poll or wait with nothing to do, the browser
// gets the processor until something is due or the user does something; a program busy for longer
// than a moment still gives it up now and then, so that the page keeps drawing and listening.
class WebBackend : public Backend {
public:
    explicit WebBackend(bool mouse_present);

    void attach(Machine& machine) override;
    void poll() override;
    void pass_time_ns(uint64_t ns) override;
    // The page's input reaches the machine at once and its clock is real time, not the machine
    // stream's virtual one: a run in the page is not one a recording can give back.
    bool replayable() const override { return false; }

private:
    uint64_t elapsed_ns() const;
    // The machine's clock follows real time here.
    void keep_clock();
    // Each returns whether it did something, so that poll gives up the processor only when idle.
    bool handle_events();
    bool present_if_due(uint64_t now_ns);
    bool repeat_if_due(uint64_t now_ns);
    uint64_t next_due_ns(uint64_t now_ns) const;
    void handle(const PageEvent& event);
    void handle_key(const PageEvent& event);
    bool holds_back() const;
    void wait_until(uint64_t wake_ns);
    void yield_if_busy(uint64_t now_ns);

    double start_ms_ = 0;
    uint32_t first_tick_ = 0;
    bool mouse_present_ = true;
    Machine* machine_ = nullptr;
    FrameWatch watch_;
    std::vector<uint32_t> frame_;
    uint64_t next_frame_ns_ = 0;
    uint64_t last_yield_ns_ = 0;
    // How long the waits so far have overslept (a timer fires late, a frame is drawn inside a
    // wait): the next wait is that much shorter, so that many short waits add up to their sum.
    uint64_t overslept_ns_ = 0;
    // Polls in a row in which nothing happened: no input, no new tick, no frame.
    int idle_polls_ = 0;
    uint32_t last_tick_ = 0;
    bool pointer_shown_ = false;
    // Browsers repeat held keys as the desktop does, which leaves Ctrl, Shift and Alt alone: those
    // repeat from here, at the PC's own rate, since a page cannot learn the desktop's.
    Typematic typematic_;
    bool shift_held_ = false;
};
