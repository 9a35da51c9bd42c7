#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One connection to the other machine: whole packets, delivered reliably and in the order they
// were sent (and, beside them, packets that may be lost). The match's protocol runs on it and knows nothing of what carries the packets, so that
// the tests can run it on a loopback pair in one process.
enum class LinkState : uint8_t {
    OPEN,
    LEFT,          // the other side closed the connection
    TIMED_OUT,     // the other side stopped answering
    REFUSED,       // the host is playing a match with another player
};

class Transport {
public:
    virtual ~Transport() = default;
    virtual void send(std::span<const uint8_t> packet) = 0;
    // A packet that may be lost, come twice or out of its order, and is never resent: for what is
    // sent again soon anyway, so that a loss costs no wait for the resend. A transport with no
    // such channel sends it as any other.
    virtual void send_unreliable(std::span<const uint8_t> packet) { send(packet); }
    // The next packet that has arrived, waiting up to wait_ms for one. Nothing once the link is
    // down.
    virtual std::optional<std::vector<uint8_t>> receive(uint32_t wait_ms) = 0;
    virtual LinkState state() const = 0;
    // The measured round trip and its spread; 0 where nothing is measured.
    virtual uint32_t round_trip_ms() const = 0;
    virtual uint32_t round_trip_spread_ms() const = 0;
    // Whether the spread is a measure yet: a connection's first word on it may be a guess (ENet's
    // is half the first round trip), which the input delay must not take for jitter.
    virtual bool round_trip_settled() const { return true; }
    // Closes the link after what was sent has gone out, as far as the other side still answers.
    virtual void close() = 0;
    // How many watch the match, where the link goes through a server that says so.
    virtual uint32_t watchers() const { return 0; }
};

// The connections a side of a match makes, each on what its machine has: ENet over UDP in the
// window (enet_transport.cpp), the browser's WebSocket in the page (websocket_link.cpp), which
// reaches only the relay server. Each returns nullptr with the reason in error; LINK_STOPPED when
// keep_waiting, asked between waits of LINK_WAIT_MS, said to stop.
using KeepWaiting = std::function<bool()>;

inline constexpr uint32_t LINK_WAIT_MS = 50;
inline constexpr const char* LINK_STOPPED = "stopped";

// The relay server at name:port, within timeout_ms.
std::unique_ptr<Transport> connect_to_server(const std::string& name, uint16_t port, uint32_t timeout_ms,
                                             const KeepWaiting& keep_waiting, std::string& error);
// Direct play: the host listening on the port for one player, the guest connecting to it.
std::unique_ptr<Transport> wait_for_guest(uint16_t port, const std::string& bind_address,
                                          const KeepWaiting& keep_waiting, std::string& error);
std::unique_ptr<Transport> connect_to_host(const std::string& name, uint16_t port, uint32_t timeout_ms,
                                           const KeepWaiting& keep_waiting, std::string& error);
// A pause before a link is tried again: the thread sleeps in the window, the page gives the browser
// the processor.
void pause_before_retry(uint32_t ms);
// This machine's own addresses (IPv4, not loopback), for the host's player to give to a friend.
std::string own_addresses();
