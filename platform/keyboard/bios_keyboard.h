#pragma once
#include <array>
#include <cstdint>

// The BIOS type-ahead buffer: key words with the character code in the low byte and the scan code
// in the high byte. Like the BIOS it holds 15 keys; a key typed into a full buffer is lost.
class BiosKeyboard {
public:
    static constexpr int CAPACITY = 15;

    void push(uint16_t key_word);
    bool available() const { return head_ != tail_; }
    uint16_t pop();
    // What copying the head pointer into the tail pointer does.
    void flush() { tail_ = head_; }

private:
    std::array<uint16_t, CAPACITY + 1> words_{};
    int head_ = 0;
    int tail_ = 0;
};
