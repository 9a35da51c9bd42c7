#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <span>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

// Players of the relay's protocol for the tests, speaking it byte for byte as the game and the
// page do, or as a hostile client would: over ENet as the window does, and over a WebSocket as the
// page does (a client of our own, so that it can also send what no browser would).
class RelayClient {
public:
    virtual ~RelayClient() = default;
    virtual void send(std::span<const uint8_t> packet, bool reliable = true) = 0;
    // The next packet within timeout_ms; nothing when none came or the connection is gone.
    virtual std::optional<std::vector<uint8_t>> receive(int timeout_ms) = 0;
    // Whether the server closed the connection within timeout_ms, whatever came before.
    virtual bool closed_by_server(int timeout_ms) = 0;
};

class EnetRelayClient : public RelayClient {
public:
    // Connects from local_address (any address of the loopback range) to 127.0.0.1:port.
    EnetRelayClient(uint16_t port, const std::string& local_address = "127.0.0.1");
    ~EnetRelayClient() override;
    bool connected() const { return connected_; }
    void send(std::span<const uint8_t> packet, bool reliable = true) override;
    std::optional<std::vector<uint8_t>> receive(int timeout_ms) override;
    bool closed_by_server(int timeout_ms) override;

private:
    // A thread services the connection, as the game's does, so that a large packet goes on
    // going out while the test waits on the other side.
    void serve();

    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    bool gone_ = false;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::vector<uint8_t>> packets_;
    std::atomic<bool> stopping_{false};
    std::thread service_;
};

class WebSocketRelayClient : public RelayClient {
public:
    // Connects and makes the WebSocket handshake for the relay's protocol.
    WebSocketRelayClient(uint16_t port, const std::string& local_address = "127.0.0.1");
    ~WebSocketRelayClient() override;
    bool connected() const { return connected_; }
    void send(std::span<const uint8_t> packet, bool reliable = true) override;
    std::optional<std::vector<uint8_t>> receive(int timeout_ms) override;
    bool closed_by_server(int timeout_ms) override;

    // One frame as given: any opcode, the final bit, masked or not (a client must mask), and a
    // length field that may lie.
    void send_frame(uint8_t opcode, std::span<const uint8_t> payload, bool final = true, bool masked = true,
                    std::optional<uint64_t> claimed_length = std::nullopt);
    void send_raw(std::span<const uint8_t> bytes);

private:
    bool read_some(int timeout_ms);

    int fd_ = -1;
    bool connected_ = false;
    bool gone_ = false;
    std::vector<uint8_t> in_;
};
