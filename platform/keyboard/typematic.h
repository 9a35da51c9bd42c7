#pragma once
#include <array>
#include <bitset>
#include <cstdint>

// The keyboard's auto-repeat. A PC keyboard repeats the key pressed last for as long as it is held,
// after a delay and at a rate, and that key only: pressing another key hands the repeat to it, and
// releasing it ends the repeat. The players may choose any key for a move, Ctrl, Shift and Alt too,
// and slide a piece by holding it; but window systems repeat most keys themselves and leave these
// unrepeated. So the keys a desktop is known to leave alone repeat from here, at the desktop's
// delay and rate, and the desktop's own repeats are passed on for the key pressed last only. A key
// that the desktop is seen to repeat after all is left to the desktop from then on.
//
// With independent repeat (an option of the programs, not of the PC) every held key repeats on its
// own, as if each had a keyboard of its own: two players holding a key each both slide. The
// desktop repeats only one key, so then every repeat is made here and the desktop's are passed over.
class Typematic {
public:
    // The keyboard's setting at power-on: the first repeat after 500 ms, then 10.9 a second.
    static constexpr uint64_t PC_DELAY_NS = 500'000'000;
    static constexpr uint64_t PC_INTERVAL_NS = 10'000'000'000 / 109;
    static constexpr uint64_t NEVER = UINT64_MAX;

    void set_rate(uint64_t delay_ns, uint64_t interval_ns);
    // Takes effect from the next press.
    void set_independent(bool independent) { independent_ = independent; }
    void pressed(uint16_t usage, uint64_t now_ns);
    void released(uint16_t usage);
    // A repeat the desktop made: whether the keyboard would have sent it.
    bool desktop_repeat(uint16_t usage);
    // The key whose own repeat is due by now, 0 when none is (no key has usage 0). Each due repeat
    // is taken once; after a stall the next one comes an interval later, not in a burst.
    uint16_t take_due(uint64_t now_ns);
    uint64_t next_repeat_ns() const;

private:
    static constexpr int USAGES = 512;
    // Keys held at once that repeat on their own; a key pressed while all are held does not repeat.
    static constexpr size_t HELD_KEYS = 8;
    struct HeldKey {
        uint16_t usage = 0;   // 0: a free place
        uint64_t next_ns = NEVER;
    };
    void hold(uint16_t usage, uint64_t now_ns);

    bool independent_ = false;
    std::array<HeldKey, HELD_KEYS> held_{};

    uint64_t delay_ns_ = PC_DELAY_NS;
    uint64_t interval_ns_ = PC_INTERVAL_NS;
    uint16_t key_ = 0;   // the key pressed last, while it is held
    uint64_t next_ns_ = NEVER;
    std::bitset<USAGES> desktop_repeats_;
};

// The program's choice of repeat, which the backend that repeats keys follows.
struct RepeatSetting {
    bool independent = false;
};
