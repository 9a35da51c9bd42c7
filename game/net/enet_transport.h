#pragma once
#include <chrono>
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
    // How long the other side may leave everything unacknowledged before it is taken for gone.
    void set_time_out_ms(uint32_t ms);
    // The port listened on: the one asked for, or the one the system chose for port 0.
    uint16_t port() const;

    // Connects to a host, giving up after timeout_ms or when keep_waiting (asked between waits of
    // WAIT_MS) says to stop; nullptr with the reason in error.
    template <typename KeepWaiting>
    static std::unique_ptr<EnetTransport> join(const std::string& host_name, uint16_t port, uint32_t timeout_ms,
                                               KeepWaiting keep_waiting, std::string& error)
    {
        std::unique_ptr<EnetTransport> transport = connect(host_name, port, error);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (transport != nullptr && !transport->connected(WAIT_MS, error)) {
            if (transport->attempt_over() || std::chrono::steady_clock::now() >= deadline) {
                return nullptr;
            }
            if (!keep_waiting()) {
                error = STOPPED;
                return nullptr;
            }
        }
        // A wait that went unanswered before the answer came said why in error.
        if (transport != nullptr) {
            error.clear();
        }
        return transport;
    }
    static std::unique_ptr<EnetTransport> join(const std::string& host_name, uint16_t port, uint32_t timeout_ms,
                                               std::string& error)
    {
        return join(host_name, port, timeout_ms, [] { return true; }, error);
    }
    // The two halves of join(): the connection asked for, then one wait of up to wait_ms for the
    // host's answer (false, with the reason in error, while there is none or when it refused).
    static std::unique_ptr<EnetTransport> connect(const std::string& host_name, uint16_t port, std::string& error);
    bool connected(uint32_t wait_ms, std::string& error);

    void send(std::span<const uint8_t> packet) override;
    void send_unreliable(std::span<const uint8_t> packet) override;
    std::optional<std::vector<uint8_t>> receive(uint32_t wait_ms) override;
    LinkState state() const override;
    uint32_t round_trip_ms() const override;
    uint32_t round_trip_spread_ms() const override;
    bool round_trip_settled() const override;
    void close() override;

    static constexpr uint32_t WAIT_MS = LINK_WAIT_MS;
    // The error of a join that keep_waiting stopped.
    static constexpr const char* STOPPED = LINK_STOPPED;

private:
    explicit EnetTransport(std::unique_ptr<EnetLink> link);

    // The host refused, or ENet gave the connection up.
    bool attempt_over() const;

    std::unique_ptr<EnetLink> link_;
    std::string answer_error_;
};
