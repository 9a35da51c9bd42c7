/*
 * Stores each new value before calling on_change, so a listener reads the state it was called for.
 */
#include "platform/sound/speaker.h"

void Speaker::set_divisor(uint16_t divisor)
{
    divisor_ = divisor;
    if (on_change) {
        on_change();
    }
}

void Speaker::write_port_61h(uint8_t value)
{
    const bool gate_changed = ((value ^ port_61h_) & GATE_BITS) != 0;
    port_61h_ = value;
    if (gate_changed && on_change) {
        on_change();
    }
}
