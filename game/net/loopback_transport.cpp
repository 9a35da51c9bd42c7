/*
 * Passes packets between two ends in one process through a shared Link holding one queue per
 * direction. An end appends to the other's queue and takes from the front of its own. A packet
 * picked as lost is dropped if unreliable; a reliable one waits in held_ until resend() appends
 * it.
 */
#include "game/net/loopback_transport.h"

std::pair<std::unique_ptr<LoopbackTransport>, std::unique_ptr<LoopbackTransport>> LoopbackTransport::pair()
{
    auto link = std::make_shared<Link>();
    return {std::unique_ptr<LoopbackTransport>(new LoopbackTransport(link, 0)),
            std::unique_ptr<LoopbackTransport>(new LoopbackTransport(link, 1))};
}

#include <algorithm>

bool LoopbackTransport::lost_now()
{
    // The lookup also advances the count, so it must run once per packet: with lost_ holding 1,
    // the second packet is lost.
    return std::find(lost_.begin(), lost_.end(), sent_++) != lost_.end();
}

void LoopbackTransport::send(std::span<const uint8_t> packet)
{
    if (state() != LinkState::OPEN) {
        return;
    }
    // lost_now() comes first so that a packet held behind a lost one still uses up a number.
    if (lost_now() || !held_.empty()) {
        held_.emplace_back(packet.begin(), packet.end());
        return;
    }
    link_->to[1 - end_].emplace_back(packet.begin(), packet.end());
}

void LoopbackTransport::resend()
{
    for (std::vector<uint8_t>& packet : held_) {
        link_->to[1 - end_].push_back(std::move(packet));
    }
    held_.clear();
}

void LoopbackTransport::send_unreliable(std::span<const uint8_t> packet)
{
    if (state() == LinkState::OPEN && !lost_now()) {
        link_->to[1 - end_].emplace_back(packet.begin(), packet.end());
    }
}

std::optional<std::vector<uint8_t>> LoopbackTransport::receive(uint32_t)
{
    auto& queue = link_->to[end_];
    // A cut also withholds packets that were already queued.
    if (link_->cut || queue.empty()) {
        return std::nullopt;
    }
    std::vector<uint8_t> packet = std::move(queue.front());
    queue.pop_front();
    return packet;
}

LinkState LoopbackTransport::state() const
{
    if (link_->cut) {
        return LinkState::TIMED_OUT;
    }
    // What the other end sent before it closed still arrives.
    if (link_->closed[0] || link_->closed[1]) {
        return link_->to[end_].empty() ? LinkState::LEFT : LinkState::OPEN;
    }
    return LinkState::OPEN;
}

void LoopbackTransport::close() { link_->closed[end_] = true; }
