#pragma once
#include <cstdint>
#include <functional>

// The PC speaker: timer channel 2 and the two low bits of port 61h. With both the gate (bit 0) and
// the speaker data bit (bit 1) set, the speaker plays a square wave of TIMER_CLOCK_HZ / divisor.
class Speaker {
public:
    static constexpr uint32_t TIMER_CLOCK_HZ = 1193182;
    static constexpr uint8_t GATE_BITS = 0x03;

    // Port 43h := B6h, then the divisor's low and high byte to port 42h. Divisor 0 counts 65536.
    void set_divisor(uint16_t divisor);
    uint8_t read_port_61h() const { return port_61h_; }
    void write_port_61h(uint8_t value);

    uint16_t divisor() const { return divisor_; }
    bool enabled() const { return (port_61h_ & GATE_BITS) == GATE_BITS; }

    // The backend listens here to turn changes into sound (or into a record, headless).
    std::function<void()> on_change;

private:
    uint16_t divisor_ = 0;
    uint8_t port_61h_ = 0;
};
