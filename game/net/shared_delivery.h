#pragma once
#include <cstdint>
#include <functional>
#include <set>

#include "platform/input/input_stream.h"
#include "platform/keyboard/keyboard_line.h"

struct GameState;
struct MatchState;

// How both sides' inputs of a network match enter a machine's stream as its clock enters their
// tick, the same on every machine that runs the match (both players', a watcher's), since what it
// does depends only on the inputs and on the program's state at that point:
//
// Either side's press of the pause key pauses both: while a level is played, the other machine's
// copy of the key the table has for pause reaches the keyboard line as that key. The BIOS keyboard
// is the host's, except where the guest types (his entry in the rating list): then the guest's
// keys and typed characters reach it, and the host's do not.
class SharedDelivery {
public:
    // The code the keyboard line sends for the key that pauses the match, 0 while no level is
    // played.
    void set_pause_key(std::function<uint8_t()> pause_key) { pause_key_ = std::move(pause_key); }
    // Which side's keyboard types now (HOST_SIDE or GUEST_SIDE).
    void set_typing_side(std::function<int()> typing_side) { typing_side_ = std::move(typing_side); }

    // One side's input, queued into the stream as that side's rules have it.
    void queue(InputStream& stream, const KeyboardLine& keyboard_line, int side, InputEvent event);

    // The pause key and the typing side as the match on this machine has them now: the key the
    // table has for pause while a level is played, and the guest while the right player chooses
    // his entry of the rating list.
    void follow_match(const GameState& gs, const MatchState& ms);

private:
    std::function<uint8_t()> pause_key_;
    std::function<int()> typing_side_;
    std::set<uint16_t> swallowed_ups_;   // the host's releases of keys that went as the guest's
};
