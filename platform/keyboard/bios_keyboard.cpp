/*
 * A ring of key words in which equal head_ and tail_ mean empty, so one slot stays unused.
 */
#include "platform/keyboard/bios_keyboard.h"

void BiosKeyboard::push(uint16_t key_word)
{
    // With 16 slots, tail_ 15 wraps to 0.
    const int next = (tail_ + 1) % static_cast<int>(words_.size());
    if (next == head_) {
        return;   // full: the BIOS beeps and drops the key
    }
    words_[tail_] = key_word;
    tail_ = next;
}

uint16_t BiosKeyboard::pop()
{
    const uint16_t word = words_[head_];
    if (available()) {
        head_ = (head_ + 1) % static_cast<int>(words_.size());
    }
    return word;
}
