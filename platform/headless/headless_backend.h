#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/clock.h"
#include "platform/machine.h"

// The machine of the tests and of replays: the machine's clock with nothing to hold it back, and
// input read from a script of events at given ticks (or from another source). The same script
// gives the same run every time.
class HeadlessBackend : public Backend, public InputSource {
public:
    struct Options {
        uint64_t poll_ns = POLL_NS;         // virtual time one poll takes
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
    // Input from elsewhere (a recording) instead of the script; set before attach.
    void feed_from(InputSource* source) { fed_from_ = source; }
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

    uint64_t elapsed_ns() const;

    // Backend
    void attach(Machine& machine) override;
    void poll() override;
    void pass_time_ns(uint64_t ns) override;
    // InputSource: the script's events due by now.
    void produce(InputStream& stream) override;

private:
    enum class EventKind : uint8_t { KEY_DOWN, KEY_UP, BIOS_KEY, MOUSE_MOVE, MOUSE_BUTTONS, CLOSE };
    struct Event {
        uint32_t tick;
        EventKind kind;
        int a, b;
    };
    void add(uint32_t tick, EventKind kind, int a, int b = 0);
    void point(uint64_t ns);

    Options options_;
    uint64_t end_ns_;   // the first moment past end_tick
    uint64_t polls_ = 0;
    std::vector<Event> events_;   // kept in the order of their ticks, the order given within a tick
    size_t next_event_ = 0;
    std::vector<SpeakerChange> speaker_log_;
    Machine* machine_ = nullptr;
    Observer observer_;
    InputSource* fed_from_ = nullptr;
};

// A headless machine with a mouse, fed from input alone, starting at first_tick on date and ending
// past end_tick: what checks a recording.
std::unique_ptr<Backend> headless_check_machine(uint32_t first_tick, Date date, uint32_t end_tick, InputSource& input);
