#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "game/net/relay_messages.h"
#include "game/net/relay_redirect.h"
#include "game/net/transport.h"

// The connection to the other player through a relay server (pairfall-server): one side opens a
// match and gets its invite code, the other joins by that code, and from then on the match's
// packets go through the server, which carries them unread. The lockstep above sees a Transport
// like any other; the round trip it reports is the whole way, this side's to the server and the
// other side's, which the server tells.
class RelayTransport : public Transport {
public:
    // Over a connection to the server (ENet, or a loopback pair in the tests). A join that the
    // server sends on to another server connects there through connect_to, once; without it the
    // join fails with the line that names the other server.
    explicit RelayTransport(std::unique_ptr<Transport> server, ConnectTo connect_to = {});

    // Asks for a new match, rated by the server or not; its code, or nothing with the reason in
    // error.
    std::optional<uint64_t> open(std::string& error, bool rated = false);
    // After open: waits up to wait_ms for the other player; true once he is there. False with
    // error set when the match can no longer come (the code expired, the server is gone), with
    // error empty while it may.
    bool wait_for_other(uint32_t wait_ms, std::string& error);
    // Joins the match of the code, on the server that carries it, saying whether its player asked
    // for a rated match (the server pairs only alike); false with the reason in error.
    bool join(uint64_t code, std::string& error, bool rated = false);

    void send(std::span<const uint8_t> packet) override;
    // Unreliable to the server and, as the server forwards each packet as it came, on to the other
    // side (a page's WebSocket is reliable whatever was asked).
    void send_unreliable(std::span<const uint8_t> packet) override;
    std::optional<std::vector<uint8_t>> receive(uint32_t wait_ms) override;
    LinkState state() const override;
    uint32_t round_trip_ms() const override;
    uint32_t round_trip_spread_ms() const override;
    // This side's way to the server settled, and the server's word on the other side's told
    // twice: its first comes from a connection just made, where ENet's spread is a guess.
    bool round_trip_settled() const override { return server_->round_trip_settled() && peer_links_told_ >= 2; }
    void close() override;

    // The connection to the server itself, for what a rated match says to it after the lockstep.
    Transport& server_link() { return *server_; }

    // How many watch the match, as the server last said.
    uint32_t watchers() const override { return watchers_; }

    static constexpr uint32_t ANSWER_MS = 5000;

private:
    // The next message of the server's, answering its pings on the way; nothing within wait_ms.
    std::optional<RelayMessage> next_control(uint32_t wait_ms, std::vector<uint8_t>& packet);
    // What the server says of its own accord; true when it was such a message.
    bool take_notice(const RelayMessage& message);

    std::unique_ptr<Transport> server_;
    ConnectTo connect_to_;
    RelayRedirect redirect_;
    LinkState peer_state_ = LinkState::OPEN;
    RelayPeerLink peer_link_{};
    uint32_t peer_links_told_ = 0;
    uint32_t watchers_ = 0;
};

// The line that says why the server refused, for the screen.
std::string relay_refusal_text(RelayRefusal reason);
