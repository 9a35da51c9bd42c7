#pragma once
#include <memory>
#include <string>

#include "game/net/transport.h"

struct EnetLink;

// A connection over UDP through ENet, which gives the reliable, ordered channel, measures the round
// trip and notices a side that stops answering. The host listens on the one port it was given and
// takes one player; a second one is refused by ENet itself.
class EnetTransport : public Transport {
public:
    ~EnetTransport() override;

    // Listens on the port (on every address, or on bind_address, e.g. "127.0.0.1") until one
    // player connects, asking keep_waiting between waits of wait_ms; nullptr with the reason in
    // error when the port cannot be had or keep_waiting says to stop.
    template <typename KeepWaiting>
    static std::unique_ptr<EnetTransport> host(uint16_t port, const std::string& bind_address, KeepWaiting keep_waiting,
                                               std::string& error)
    {
        std::unique_ptr<EnetTransport> transport = listen(port, bind_address, error);
        while (transport != nullptr && !transport->accept(WAIT_MS)) {
            if (!keep_waiting()) {
                error = "no player came";
                return nullptr;
            }
        }
        return transport;
    }
    // The two halves of host(): the port opened, then one wait of up to wait_ms for a player.
    static std::unique_ptr<EnetTransport> listen(uint16_t port, const std::string& bind_address, std::string& error);
    bool accept(uint32_t wait_ms);
    // The port listened on: the one asked for, or the one the system chose for port 0.
    uint16_t port() const;

    // Connects to a host, giving up after timeout_ms; nullptr with the reason in error.
    static std::unique_ptr<EnetTransport> join(const std::string& host_name, uint16_t port, uint32_t timeout_ms,
                                               std::string& error);

    void send(std::span<const uint8_t> packet) override;
    void send_unreliable(std::span<const uint8_t> packet) override;
    std::optional<std::vector<uint8_t>> receive(uint32_t wait_ms) override;
    LinkState state() const override;
    uint32_t round_trip_ms() const override;
    uint32_t round_trip_spread_ms() const override;
    void close() override;

    static constexpr uint32_t WAIT_MS = 50;

private:
    explicit EnetTransport(std::unique_ptr<EnetLink> link);

    std::unique_ptr<EnetLink> link_;
};
