#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Printer 0 of the BIOS printer service. Ours prints into a UTF-8 text file: the bytes arrive in
// code page 866, ESC m n chooses whether codes 128..159 are printed (n = 4) or taken as control
// codes (n = 0), LF ends a line and CR returns the carriage. The printer is not ready when the file
// cannot be opened for writing.
class Printer {
public:
    static constexpr uint8_t STATUS_READY = 0x90;       // not busy, selected
    static constexpr uint8_t STATUS_NOT_READY = 0x08;   // I/O error
    static constexpr const char* DEFAULT_FILE = "printer.txt";

    Printer() = default;
    explicit Printer(std::string path) : path_(std::move(path)) {}
    uint8_t status();
    void send(uint8_t byte);

    // Every byte as it was sent, before the printer renders it: the tests listen here.
    std::function<void(uint8_t)> on_send;

private:
    void emit_utf8(const char* text);

    std::string path_ = DEFAULT_FILE;
    enum class Escape : uint8_t { NONE, ESC, ESC_M } escape_ = Escape::NONE;
    bool print_upper_controls_ = false;
};
