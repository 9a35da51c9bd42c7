#pragma once
#include <cstdint>

struct Machine;

// Keys that come from somewhere other than the keyboard: they reach the program's keyboard routine
// as make and break codes of scan code set 1, like a keyboard's, but from ranges that no keyboard
// sends (a PC keyboard's make codes end at 58h, the Windows keys' at 5Dh). Every such source keeps
// to a range of its own, written here, so that no two share a code and a key table can hold them
// beside the keyboard's keys.
inline constexpr uint8_t COMPUTER_FIRST_CODE = 0x78;   // 78h..7Fh: the computer player, four a well
inline constexpr int COMPUTER_CODE_COUNT = 8;
static_assert(COMPUTER_FIRST_CODE + COMPUTER_CODE_COUNT - 1 <= 0x7F, "a make code is below 80h");

// A source of such keys (the computer player). The backends let it look at the machine at every
// poll and wait, before they deliver the keyboard's own input of that moment, so that what it
// sees of the program and the time it acts at are those a person at the keyboard has.
class KeySource {
public:
    virtual ~KeySource() = default;
    // True when it pressed or released a key.
    virtual bool look(Machine& machine, uint64_t now_ns) = 0;
};
