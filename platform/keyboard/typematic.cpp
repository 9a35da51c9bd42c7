/*
 * Works out which held key repeats and when, from deadlines compared with the time the caller
 * passes in. With independent repeat each press takes a place in held_; otherwise the single
 * deadline next_ns_ follows the key pressed last. Releases and due repeats look at both, so a key
 * held while the mode changes is still served and ended.
 */
#include "platform/keyboard/typematic.h"

#include <algorithm>
#include <array>

namespace {

// The keys desktops leave unrepeated: the modifiers and the locks (X, Wayland and Windows alike),
// by their USB usage ids.
constexpr std::array<uint16_t, 10> UNREPEATED_BY_DESKTOPS = {
    0xE0, 0xE1, 0xE2, 0xE3,   // left Ctrl, Shift, Alt, Windows
    0xE4, 0xE5, 0xE6, 0xE7,   // right Ctrl, Shift, Alt, Windows
    0x39, 0x53,               // Caps Lock, Num Lock
};

bool unrepeated_by_desktops(uint16_t usage)
{
    return std::find(UNREPEATED_BY_DESKTOPS.begin(), UNREPEATED_BY_DESKTOPS.end(), usage) != UNREPEATED_BY_DESKTOPS.end();
}

}  // namespace

void Typematic::set_rate(uint64_t delay_ns, uint64_t interval_ns)
{
    delay_ns_ = delay_ns;
    // With an interval of 0 a key would stay due at the same instant, and taking repeats until
    // none is left would not end.
    interval_ns_ = std::max<uint64_t>(interval_ns, 1);
}

void Typematic::hold(uint16_t usage, uint64_t now_ns)
{
    for (HeldKey& held : held_) {
        if (held.usage == usage || held.usage == 0) {
            held = {usage, now_ns + delay_ns_};
            return;
        }
    }
}

void Typematic::pressed(uint16_t usage, uint64_t now_ns)
{
    if (independent_) {
        hold(usage, now_ns);
        return;
    }
    key_ = usage;
    const bool repeated_here = usage < USAGES && !desktop_repeats_[usage] && unrepeated_by_desktops(usage);
    // NEVER leaves the key to the desktop, whose repeats arrive through desktop_repeat.
    next_ns_ = repeated_here ? now_ns + delay_ns_ : NEVER;
}

void Typematic::released(uint16_t usage)
{
    // Goes through every place, so no entry of the key keeps repeating after its release.
    for (HeldKey& held : held_) {
        if (held.usage == usage) {
            held = {};
        }
    }
    if (usage == key_) {
        key_ = 0;
        next_ns_ = NEVER;
    }
}

bool Typematic::desktop_repeat(uint16_t usage)
{
    if (independent_) {
        return false;
    }
    if (usage != key_ || usage >= USAGES) {
        return false;
    }
    // From here on a press of this key sets no deadline, so its repeats are not doubled.
    desktop_repeats_.set(usage);
    next_ns_ = NEVER;
    return true;
}

uint16_t Typematic::take_due(uint64_t now_ns)
{
    for (HeldKey& held : held_) {
        if (held.usage != 0 && held.next_ns <= now_ns) {
            held.next_ns += interval_ns_;
            // With an interval of 100, a repeat due at 500 and taken at 520 is next due at 600;
            // taken at 750, at 850.
            if (held.next_ns <= now_ns) {
                held.next_ns = now_ns + interval_ns_;
            }
            return held.usage;
        }
    }
    if (next_ns_ > now_ns) {
        return 0;
    }
    next_ns_ += interval_ns_;
    if (next_ns_ <= now_ns) {
        next_ns_ = now_ns + interval_ns_;
    }
    return key_;
}

uint64_t Typematic::next_repeat_ns() const
{
    uint64_t next = next_ns_;
    for (const HeldKey& held : held_) {
        // Free places hold NEVER and do not affect the minimum.
        next = std::min(next, held.next_ns);
    }
    return next;
}
