#pragma once
#include <cstdint>
#include <deque>
#include <functional>

// Everything a program receives from outside, one kind an event. The payload is two numbers whose
// meaning the kind gives.
enum class InputKind : uint8_t {
    KEY_DOWN = 1,    // a: key (USB HID usage), b: Shift held (1) or not (0)
    KEY_UP,          // a: key
    KEY_REPEAT,      // a: key, b: Shift held; the keyboard's auto-repeat
    CHARACTER,       // a: key that typed it, b: the character in code page 866
    BIOS_KEY,        // a: key word put straight into the BIOS buffer while no handler is installed
    MOUSE_MOVE,      // a: x, b: y, in screen pixels
    MOUSE_BUTTONS,   // a: button bits
    DATE,            // a: year, b: month * 256 + day; the date changed (midnight passed)
    CATCH_UP,        // b: microseconds the machine stood still (a stall of the real computer)
    CLOSE,           // the window's close button: the program ends, or is asked
    LINE_BYTE,       // a: a byte on the keyboard line that no key sends (a gamepad's control)
    REMOTE_KEY,      // a: key (USB HID usage) of the other machine in a network match, pressed or
                     // repeated; it reaches the keyboard line as that key's remote code
};
inline constexpr uint8_t INPUT_KIND_LAST = static_cast<uint8_t>(InputKind::REMOTE_KEY);

struct InputEvent {
    uint64_t at_ns;   // on the machine's clock
    InputKind kind;
    uint16_t a;
    uint32_t b;
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// What each kind of event may carry: what a backend delivers, so that a reader of events from a
// file or the network (a recording, the other machine) takes nothing else. False for a kind that is
// none of InputKind's.
bool input_event_valid(InputKind kind, uint16_t a, uint32_t b);

struct Date {
    int year;
    int month;
    int day;
    friend bool operator==(const Date&, const Date&) = default;
};

// What the machine knows before its first event: the BIOS tick count at program start (the PC
// counts from midnight, so that a program seeding its random numbers from the count plays
// differently each time) and the date.
struct StreamStart {
    uint32_t first_tick = 0;
    Date date{2026, 12, 22};
};

class InputStream;

// Whatever produces input: the window's keyboard and mouse, a script, a recording played back. It is
// asked at every point of the clock, after the clock has moved on, for what it has by then.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void produce(InputStream& stream) = 0;
};

// The machine's one clock and its one stream of input. The clock is virtual: it moves on by a fixed
// amount at every poll of the program and by exactly the length of every wait, and at nothing else,
// so that what a program does depends on its events and their times only, never on how fast the
// computer under it runs. Events are delivered at the points where the clock moves, the first point
// whose time has reached theirs; two points never share a time, so an event stamped with the time of
// the point that delivered it is delivered at that same point again when it is fed back.
class InputStream {
public:
    void begin(const StreamStart& start);
    uint64_t now_ns() const { return now_ns_; }
    uint32_t first_tick() const { return start_.first_tick; }
    const StreamStart& start() const { return start_; }
    Date today() const { return today_; }

    void set_source(InputSource* source) { source_ = source; }
    // A source beside the backend's, asked after it at every point: one that presses keys of its
    // own as it watches the program (the computer player). Its events are input like any other.
    void set_source_beside(InputSource* source) { beside_ = source; }
    // In the order of their times, the order given within a time; an event stamped before now is
    // delivered at the next point. Sources push; while intercept is set, what they push goes there
    // instead, and whoever took it puts events back with queue.
    void push(const InputEvent& event);
    void queue(const InputEvent& event);
    // A network match: both machines' events must reach both machines at the same points, so what
    // this machine's sources produce is stamped and sent first.
    std::function<void(const InputEvent&)> intercept;
    bool empty() const { return events_.empty(); }
    // How many events have been pushed so far: a source sees whether something came in.
    uint64_t pushed() const { return pushed_; }

    // A poll or a wait: the clock moves on by ns, then deliver_input (input_delivery.h) hands every
    // event due by then to the machine's devices.
    void advance(uint64_t ns) { now_ns_ += ns; }
    // The start of a point's delivery: false for a wait of no time, which is no point; else the
    // source produces.
    bool begin_point();
    // The next event due by now, stamped with now and told to on_delivered; false when none is.
    bool next_due(InputEvent& event)
    {
        if (events_.empty() || events_.front().at_ns > now_ns_) {
            // A catch-up moves the clock on: the next point begins from there.
            last_point_ns_ = now_ns_;
            return false;
        }
        take_front(event);
        return true;
    }
    // What delivering DATE and CATCH_UP does.
    void set_today(Date date) { today_ = date; }
    void jump(uint64_t ns) { now_ns_ += ns; }

    // Told of every event as it is delivered, stamped with the time it was delivered at: what a
    // recording keeps.
    std::function<void(const InputEvent&)> on_delivered;

private:
    void take_front(InputEvent& event);

    StreamStart start_;
    Date today_ = start_.date;
    uint64_t now_ns_ = 0;
    uint64_t last_point_ns_ = 0;
    bool first_point_ = true;
    std::deque<InputEvent> events_;
    uint64_t pushed_ = 0;
    InputSource* source_ = nullptr;
    InputSource* beside_ = nullptr;
};
