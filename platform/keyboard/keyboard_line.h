#pragma once
#include <cstdint>
#include <functional>

// The line from the keyboard controller to the program's own keyboard interrupt routine. While a
// handler is installed, every byte the controller puts on port 60h (scan code set 1: make codes,
// break codes, E0h/E1h prefixes) is handed to it as an interrupt; the backends raise these interrupts
// only inside platform calls, so the program's own code between two such calls is never interrupted.
class KeyboardLine {
public:
    using Handler = std::function<void(uint8_t port_60h_byte)>;

    void install(Handler handler) { handler_ = std::move(handler); }
    void remove() { handler_ = nullptr; }
    bool installed() const { return static_cast<bool>(handler_); }

    // One interrupt: the controller latched this byte.
    void interrupt(uint8_t byte)
    {
        if (handler_) {
            handler_(byte);
        }
    }

private:
    Handler handler_;
};
