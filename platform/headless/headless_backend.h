#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"

// The machine of the tests: a virtual clock that moves on only as the program polls and waits, and
// input read from a script of events at given ticks. The same script gives the same run every time.
class HeadlessBackend : public Backend {
public:
    struct Options {
        uint64_t poll_ns = 1'000'000;       // virtual time one poll takes
        uint32_t end_tick = 20 * 60 * 18;   // past this tick, the next poll ends the program
        bool mouse_present = false;
        Date date{2026, 12, 22};
        uint32_t first_tick = 0;            // the BIOS tick count at program start
    };

    HeadlessBackend() : HeadlessBackend(Options{}) {}
    explicit HeadlessBackend(Options options);

    // The script. Keys are physical keys named by their USB HID usage id; each press reaches the
    // keyboard line as scan code set 1 bytes while a handler is installed, the BIOS keyboard otherwise.
    void key_down(uint32_t tick, uint16_t usage);
    void key_up(uint32_t tick, uint16_t usage);
    void key_tap(uint32_t tick, uint16_t usage);          // down at tick, up one tick later
    void bios_key(uint32_t tick, uint16_t key_word);      // straight into the BIOS buffer
    void mouse_move(uint32_t tick, int x, int y);
    void mouse_buttons(uint32_t tick, uint8_t buttons);
    void close_window(uint32_t tick);                     // the close button: ends the program unless it asks
    // A scripted player who watches the machine as a person watches the screen: called at every
    // poll and wait before the events due then are delivered, it may add events to the script.
    using Observer = std::function<void(HeadlessBackend&)>;
    void observe(Observer observer) { observer_ = std::move(observer); }

    struct SpeakerChange {
        uint64_t ns;
        uint16_t divisor;
        bool enabled;
    };
    const std::vector<SpeakerChange>& speaker_log() const { return speaker_log_; }
    uint32_t ticks() const;
    uint64_t polls() const { return polls_; }

    // Backend
    void attach(Machine& machine) override;
    uint64_t elapsed_ns() override { return now_ns_; }
    uint32_t first_tick() override { return options_.first_tick; }
    void poll() override;
    void pass_time_ns(uint64_t ns) override;
    Date today() override { return options_.date; }

private:
    enum class EventKind : uint8_t { KEY_DOWN, KEY_UP, BIOS_KEY, MOUSE_MOVE, MOUSE_BUTTONS, CLOSE };
    struct Event {
        uint32_t tick;
        EventKind kind;
        int a, b;
    };
    void add(uint32_t tick, EventKind kind, int a, int b = 0);
    void deliver_due_events();

    Options options_;
    uint64_t now_ns_ = 0;
    uint64_t polls_ = 0;
    std::vector<Event> events_;   // kept in the order of their ticks, the order given within a tick
    size_t next_event_ = 0;
    std::vector<SpeakerChange> speaker_log_;
    Machine* machine_ = nullptr;
    Observer observer_;
};
