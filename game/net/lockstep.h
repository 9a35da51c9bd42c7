#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "game/net/messages.h"
#include "game/net/net_fault.h"
#include "game/net/transport.h"

inline constexpr int HOST_SIDE = 0;
inline constexpr int GUEST_SIDE = 1;
// Every this many ticks (about 3.5 s) both machines hash their game state and compare.
inline constexpr uint32_t HASH_TICKS = 64;
// One side's inputs in one tick are at most this many (a key and its repeats, a few keys at once).
inline constexpr uint32_t MAX_TICK_EVENTS = 64;
static_assert(MAX_TICK_EVENTS * MAX_BUNDLE_TICKS <= MAX_BUNDLE_EVENTS);

// What of a side's input the match carries, and as what: the host's keys, typed characters and
// BIOS words as they are; the guest's key presses and repeats as the other machine's keys, so that
// they are keys of their own on both machines and never reach the BIOS keyboard (the menus are the
// host's), except while the guest types (his typed characters are carried for that, and only
// reach the BIOS keyboard then: LockstepBackend). The rest (the mouse, the date, the window's catching up with real time) stays with the
// machine it happened on; so does the window's closing, which ends only that side's program.
std::optional<StampedInput> shared_form(int side, const InputEvent& event);
// The kinds a side's bundles may hold; anything else from the other side is a bad packet.
bool side_sends(int side, InputKind kind);

struct SidedInput {
    int side;
    StampedInput input;
};

// Both sides' inputs up to the tick, taken from the front of each side's, in the order they take
// effect: by their moments, the host's first where two share one, and those that meet kept a poll
// apart. Every machine of a match takes them so, at each tick its clock enters: the players'
// (Lockstep::take_through) and a watcher's.
std::vector<SidedInput> take_both_through(std::deque<StampedInput>& host, std::deque<StampedInput>& guest, uint32_t tick);

// Both machines run the same program on the same inputs. Each side stamps its own inputs with the
// tick at which they take effect, a few ticks ahead of its clock (the input delay), and tells the
// other side, tick by tick, that it has nothing more for a tick; a machine's clock may enter a tick
// only when both sides have said so for it. Within one tick the host's inputs come first.
class Lockstep {
public:
    Lockstep(Transport& link, int side, uint32_t delay_ticks);

    // An event of this side's sources, seen within_us into the tick now_tick, in the form both
    // machines receive it (shared_form): it takes effect delay ticks later.
    void add_local(uint32_t now_tick, uint16_t within_us, InputKind kind, uint16_t a, uint32_t b)
    {
        add_local_for(now_tick + delay_ticks_, within_us, kind, a, b);
    }
    // The same, to take effect at the tick, or at the first this side has not closed if that is later.
    void add_local_for(uint32_t tick, uint16_t within_us, InputKind kind, uint16_t a, uint32_t b);
    // Closes this side's inputs up to now_tick + delay - 1 and sends them.
    void publish(uint32_t now_tick) { close_through(now_tick + delay_ticks_ - 1); }
    // Closes this side's inputs up to the tick and sends them: reliably, and again beside that
    // every tick the other side has not acknowledged, in a packet that may be lost.
    void close_through(uint32_t tick);
    // Sends again, in a packet that may be lost, what the other side has not acknowledged: while
    // a clock stands, so that a packet lost then is made good without waiting for a resend.
    void send_repeat();
    // This side has closed its inputs up to the tick.
    bool closed_through(uint32_t tick) const { return tick < own_next_tick_; }
    // Takes in what has arrived, waiting up to wait_ms for the first packet.
    void receive(uint32_t wait_ms);
    // The clock may enter the tick.
    bool ready_for(uint32_t tick) const { return tick < peer_next_tick_; }
    // Both sides' inputs up to the tick, in the order they take effect.
    std::vector<SidedInput> take_through(uint32_t tick);
    // This machine's state hash at the tick; a disagreement with the other side's is a fault.
    void compare_state(uint32_t tick, uint64_t hash);

    uint32_t delay_ticks() const { return delay_ticks_; }
    // A smaller delay takes effect as the clock catches up with inputs already closed.
    void set_delay_ticks(uint32_t ticks) { delay_ticks_ = ticks < 1 ? 1 : ticks; }

    // What ends the match before the clock may enter the tick; NONE while it may still come.
    NetFault fault_before(uint32_t tick) const
    {
        return fault_ == NetFault::NONE && peer_left_ && !ready_for(tick) ? NetFault::LEFT : fault_;
    }
    // Ends the match from this side: tells the other side why and closes the link.
    void leave(ByeReason reason);
    // The other side has been silent too long: the match ends as if the link had timed out.
    void time_out() { end_with(NetFault::TIMED_OUT, ByeReason::LEFT); }
    // How many packets have come from the other side so far.
    uint64_t packets_received() const { return packets_received_; }
    Transport& link() { return link_; }
    int side() const { return side_; }

private:
    void take(const Message& message);
    void take(const Inputs& inputs);
    void match_hashes();
    void end_with(NetFault fault, ByeReason reason);

    Transport& link_;
    int side_;
    uint32_t delay_ticks_;
    uint32_t own_next_tick_ = 0;    // the first tick this side has not closed
    uint32_t peer_next_tick_ = 0;   // the first tick the other side has not closed
    std::deque<StampedInput> own_pending_;   // stamped, not yet sent
    std::deque<StampedInput> own_;           // sent, not yet taken
    uint32_t peer_acknowledged_ = 0;         // the first tick of this side the other has not had
    std::deque<StampedInput> own_unacknowledged_;   // sent, from that tick on
    std::deque<StampedInput> peer_;          // arrived, not yet taken
    std::deque<StateHash> own_hashes_, peer_hashes_;
    NetFault fault_ = NetFault::NONE;
    bool peer_left_ = false;
    uint64_t packets_received_ = 0;
};
