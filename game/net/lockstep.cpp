#include "game/net/lockstep.h"

#include <algorithm>

namespace {

// Hashes wait for their counterpart this long (in hash periods) before they are forgotten.
constexpr size_t KEPT_HASHES = 16;
constexpr uint32_t SPACING_US = POLL_NS / 1000;

}  // namespace

bool side_sends(int side, InputKind kind)
{
    switch (kind) {
    case InputKind::CHARACTER:   // the guest's only while he types (LockstepBackend)
        return true;
    case InputKind::KEY_DOWN:
    case InputKind::KEY_UP:
    case InputKind::KEY_REPEAT:
    case InputKind::BIOS_KEY:
    case InputKind::LINE_BYTE:   // the host's gamepads; the guest's are not carried
        return side == HOST_SIDE;
    case InputKind::REMOTE_KEY:
        return side == GUEST_SIDE;
    case InputKind::MOUSE_MOVE:
    case InputKind::MOUSE_BUTTONS:
    case InputKind::DATE:
    case InputKind::CATCH_UP:
    case InputKind::CLOSE:
        return false;
    }
    return false;
}

std::optional<StampedInput> shared_form(int side, const InputEvent& event)
{
    if (side == GUEST_SIDE && (event.kind == InputKind::KEY_DOWN || event.kind == InputKind::KEY_REPEAT)) {
        return StampedInput{0, 0, InputKind::REMOTE_KEY, event.a, 0};
    }
    if (!side_sends(side, event.kind)) {
        return std::nullopt;
    }
    return StampedInput{0, 0, event.kind, event.a, event.b};
}

Lockstep::Lockstep(Transport& link, int side, uint32_t delay_ticks) : link_(link), side_(side), delay_ticks_(1)
{
    set_delay_ticks(delay_ticks);
}

void Lockstep::add_local_for(uint32_t wanted_tick, uint16_t within_us_seen, InputKind kind, uint16_t a, uint32_t b)
{
    // Never before an input already stamped: a delay that comes down must not reorder them.
    uint32_t tick = std::max(wanted_tick, own_next_tick_);
    uint32_t within_us = within_us_seen;
    // Inputs that came at one point (a window hands over several keys at once) are kept a poll
    // apart, so that the program takes each at a look of its own, as it would have on one machine.
    if (!own_pending_.empty() && tick <= own_pending_.back().tick) {
        tick = own_pending_.back().tick;
        within_us = std::max<uint32_t>(within_us, own_pending_.back().within_us + SPACING_US);
        if (within_us >= TICK_US) {
            ++tick;
            within_us = 0;
        }
    }
    const auto same_tick = std::count_if(own_pending_.begin(), own_pending_.end(),
                                         [tick](const StampedInput& event) { return event.tick == tick; });
    // No keyboard sends this many in one tick; the bound keeps every bundle within its size.
    if (static_cast<size_t>(same_tick) < MAX_TICK_EVENTS) {
        own_pending_.push_back({tick, static_cast<uint16_t>(within_us), kind, a, b});
    }
}

void Lockstep::close_through(uint32_t through)
{
    bool sent = false;
    while (fault_ == NetFault::NONE && through >= own_next_tick_) {
        Inputs inputs;
        inputs.first_tick = own_next_tick_;
        inputs.last_tick = std::min(through, own_next_tick_ + MAX_BUNDLE_TICKS - 1);
        inputs.acknowledged = peer_next_tick_;
        while (!own_pending_.empty() && own_pending_.front().tick <= inputs.last_tick) {
            inputs.events.push_back(own_pending_.front());
            own_.push_back(own_pending_.front());
            own_unacknowledged_.push_back(own_pending_.front());
            own_pending_.pop_front();
        }
        link_.send(encode(inputs));
        own_next_tick_ = inputs.last_tick + 1;
        sent = true;
    }
    if (sent) {
        send_repeat();
    }
}

// What the other side has not acknowledged, from its first tick on: if a packet of the reliable
// channel was lost, this one (or the next tick's) brings its inputs without waiting for the resend.
void Lockstep::send_repeat()
{
    if (peer_acknowledged_ >= own_next_tick_) {
        return;
    }
    Inputs repeat;
    repeat.first_tick = peer_acknowledged_;
    repeat.last_tick = std::min(own_next_tick_ - 1, peer_acknowledged_ + MAX_BUNDLE_TICKS - 1);
    repeat.acknowledged = peer_next_tick_;
    for (const StampedInput& event : own_unacknowledged_) {
        if (event.tick > repeat.last_tick) {
            break;
        }
        repeat.events.push_back(event);
    }
    link_.send_unreliable(encode(repeat));
}

void Lockstep::receive(uint32_t wait_ms)
{
    while (fault_ == NetFault::NONE) {
        const std::optional<std::vector<uint8_t>> packet = link_.receive(wait_ms);
        if (!packet) {
            break;
        }
        wait_ms = 0;
        ++packets_received_;
        const std::optional<Message> message = decode(*packet);
        if (!message) {
            end_with(NetFault::BAD_PACKET, ByeReason::BAD_PACKET);
            return;
        }
        take(*message);
    }
    if (link_.state() == LinkState::LEFT) {
        peer_left_ = true;
    } else if (fault_ == NetFault::NONE && link_.state() != LinkState::OPEN) {
        fault_ = NetFault::TIMED_OUT;
    }
}

void Lockstep::take(const Inputs& inputs)
{
    const int peer_side = 1 - side_;
    // The other side may not skip a tick nor acknowledge one this side has not sent; the same
    // ticks again are no fault (a repeat, or the reliable copy after it).
    const bool in_place = inputs.first_tick <= peer_next_tick_ && inputs.acknowledged <= own_next_tick_ &&
                          std::all_of(inputs.events.begin(), inputs.events.end(),
                                      [peer_side](const StampedInput& e) { return side_sends(peer_side, e.kind); });
    if (!in_place) {
        end_with(NetFault::BAD_PACKET, ByeReason::BAD_PACKET);
        return;
    }
    if (inputs.acknowledged > peer_acknowledged_) {
        peer_acknowledged_ = inputs.acknowledged;
        while (!own_unacknowledged_.empty() && own_unacknowledged_.front().tick < peer_acknowledged_) {
            own_unacknowledged_.pop_front();
        }
    }
    if (inputs.last_tick < peer_next_tick_) {
        return;
    }
    for (const StampedInput& event : inputs.events) {
        if (event.tick >= peer_next_tick_) {
            peer_.push_back(event);
        }
    }
    peer_next_tick_ = inputs.last_tick + 1;
}

void Lockstep::take(const Message& message)
{
    if (const auto* inputs = std::get_if<Inputs>(&message)) {
        take(*inputs);
    } else if (const auto* state = std::get_if<StateHash>(&message)) {
        peer_hashes_.push_back(*state);
        match_hashes();
    } else if (const auto* bye = std::get_if<Bye>(&message)) {
        // A side that leaves in the ordinary way has sent all its inputs first: this side plays
        // on to the same end, and only a tick the other side never closed is a fault.
        if (bye->reason == ByeReason::LEFT) {
            peer_left_ = true;
        } else {
            fault_ = fault_of(bye->reason);
        }
    } else {
        // Hello, settings and files belong to the start of the session.
        end_with(NetFault::BAD_PACKET, ByeReason::BAD_PACKET);
    }
}

void Lockstep::compare_state(uint32_t tick, uint64_t hash)
{
    own_hashes_.push_back({tick, hash});
    link_.send(encode(StateHash{tick, hash}));
    match_hashes();
}

void Lockstep::match_hashes()
{
    for (auto own = own_hashes_.begin(); own != own_hashes_.end();) {
        const auto peer = std::find_if(peer_hashes_.begin(), peer_hashes_.end(),
                                       [&own](const StateHash& state) { return state.tick == own->tick; });
        if (peer == peer_hashes_.end()) {
            ++own;
            continue;
        }
        if (peer->hash != own->hash) {
            end_with(NetFault::STATES_DISAGREE, ByeReason::STATES_DISAGREE);
            return;
        }
        peer_hashes_.erase(peer);
        own = own_hashes_.erase(own);
    }
    while (own_hashes_.size() > KEPT_HASHES) {
        own_hashes_.pop_front();
    }
    while (peer_hashes_.size() > KEPT_HASHES) {
        peer_hashes_.pop_front();
    }
}

std::vector<SidedInput> take_both_through(std::deque<StampedInput>& host, std::deque<StampedInput>& guest, uint32_t tick)
{
    std::vector<SidedInput> out;
    while ((!host.empty() && host.front().tick <= tick) || (!guest.empty() && guest.front().tick <= tick)) {
        const auto moment = [](const StampedInput& e) { return uint64_t{e.tick} * TICK_US + e.within_us; };
        const bool host_first = !host.empty() && host.front().tick <= tick &&
                                (guest.empty() || moment(host.front()) <= moment(guest.front()));
        std::deque<StampedInput>& from = host_first ? host : guest;
        StampedInput input = from.front();
        from.pop_front();
        // The two sides' inputs that meet at one moment are kept a poll apart as well, the host's
        // first, so that the program takes each at a look of its own: the key definition reads one
        // key slot, and a second key in the same look would be lost.
        if (!out.empty() && moment(input) <= moment(out.back().input)) {
            const uint64_t spaced = moment(out.back().input) + SPACING_US;
            input.tick = static_cast<uint32_t>(spaced / TICK_US);
            input.within_us = static_cast<uint16_t>(spaced % TICK_US);
        }
        out.push_back({host_first ? HOST_SIDE : GUEST_SIDE, input});
    }
    return out;
}

std::vector<SidedInput> Lockstep::take_through(uint32_t tick)
{
    return side_ == HOST_SIDE ? take_both_through(own_, peer_, tick) : take_both_through(peer_, own_, tick);
}

void Lockstep::leave(ByeReason reason)
{
    link_.send(encode(Bye{reason}));
    link_.close();
}

void Lockstep::end_with(NetFault fault, ByeReason reason)
{
    fault_ = fault;
    leave(reason);
}
