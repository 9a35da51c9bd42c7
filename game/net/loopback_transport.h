#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "game/net/transport.h"

// Two ends of a connection in one process, for the tests: what one end sends the other receives,
// with no wait and no round trip. Closing one end is seen by the other as the other side leaving; cut() as it
// stopping to answer.
class LoopbackTransport : public Transport {
public:
    // A connected pair.
    static std::pair<std::unique_ptr<LoopbackTransport>, std::unique_ptr<LoopbackTransport>> pair();

    void send(std::span<const uint8_t> packet) override;
    void send_unreliable(std::span<const uint8_t> packet) override;
    std::optional<std::vector<uint8_t>> receive(uint32_t wait_ms) override;
    LinkState state() const override;
    uint32_t round_trip_ms() const override { return 0; }
    uint32_t round_trip_spread_ms() const override { return 0; }
    void close() override;

    // The link goes silent in both directions.
    void cut() { link_->cut = true; }
    // From now on, of what this end sends, the packets numbered in lost (counted from 0, reliable
    // and unreliable together) are lost. A lost reliable one holds back the reliable ones after
    // it, as an ordered channel does, until resend().
    void lose(std::vector<uint32_t> lost)
    {
        lost_ = std::move(lost);
        sent_ = 0;
    }
    void resend();

private:
    struct Link {
        std::deque<std::vector<uint8_t>> to[2];
        bool closed[2] = {false, false};
        bool cut = false;
    };
    LoopbackTransport(std::shared_ptr<Link> link, int end) : link_(std::move(link)), end_(end) {}

    bool lost_now();

    std::shared_ptr<Link> link_;
    int end_;
    std::vector<uint32_t> lost_;
    uint32_t sent_ = 0;
    std::deque<std::vector<uint8_t>> held_;   // reliable, from a lost one on
};
