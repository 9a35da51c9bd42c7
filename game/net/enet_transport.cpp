#include "game/net/enet_transport.h"

#include <enet/enet.h>

namespace {

constexpr size_t CHANNELS = 1;
// A side that has not acknowledged anything for this long is taken for gone. ENet doubles its
// resend interval from the round trip up to the limit, so a slow link is not mistaken for a dead
// one before this.
constexpr uint32_t TIMEOUT_MIN_MS = 3000;
constexpr uint32_t TIMEOUT_MAX_MS = 5000;
// The largest packet the protocol sends is a level file; a peer may not make us hold more.
constexpr size_t MAXIMUM_PACKET_SIZE = 1 << 20;
constexpr size_t MAXIMUM_WAITING_DATA = 4 << 20;
constexpr uint32_t DISCONNECT_LEFT = 1;
constexpr uint32_t CLOSE_WAIT_MS = 300;

bool enet_ready()
{
    static const bool ready = enet_initialize() == 0;
    return ready;
}

ENetHost* make_host(const ENetAddress* address)
{
    ENetHost* host = enet_host_create(address, 1, CHANNELS, 0, 0);
    if (host != nullptr) {
        host->maximumPacketSize = MAXIMUM_PACKET_SIZE;
        host->maximumWaitingData = MAXIMUM_WAITING_DATA;
    }
    return host;
}

}  // namespace

struct EnetLink {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    ~EnetLink()
    {
        if (peer != nullptr) {
            enet_peer_reset(peer);
        }
        if (host != nullptr) {
            enet_host_destroy(host);
        }
    }
};

EnetTransport::EnetTransport(std::unique_ptr<EnetLink> link) : link_(std::move(link)) {}
EnetTransport::~EnetTransport() { close(); }

std::unique_ptr<EnetTransport> EnetTransport::listen(uint16_t port, const std::string& bind_address, std::string& error)
{
    if (!enet_ready()) {
        error = "the network cannot be started";
        return nullptr;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bind_address.empty() && enet_address_set_host_ip(&address, bind_address.c_str()) != 0) {
        error = "no address " + bind_address;
        return nullptr;
    }
    auto link = std::make_unique<EnetLink>();
    link->host = make_host(&address);
    if (link->host == nullptr) {
        error = "port " + std::to_string(port) + " is taken or cannot be opened";
        return nullptr;
    }
    return std::unique_ptr<EnetTransport>(new EnetTransport(std::move(link)));
}

bool EnetTransport::accept(uint32_t wait_ms)
{
    ENetEvent event{};
    while (enet_host_service(link_->host, &event, wait_ms) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            link_->peer = event.peer;
            enet_peer_timeout(event.peer, 0, TIMEOUT_MIN_MS, TIMEOUT_MAX_MS);
            return true;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
        wait_ms = 0;
    }
    return false;
}

std::unique_ptr<EnetTransport> EnetTransport::join(const std::string& host_name, uint16_t port, uint32_t timeout_ms,
                                                   std::string& error)
{
    if (!enet_ready()) {
        error = "the network cannot be started";
        return nullptr;
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, host_name.c_str()) != 0) {
        error = "no host " + host_name;
        return nullptr;
    }
    address.port = port;
    auto link = std::make_unique<EnetLink>();
    link->host = make_host(nullptr);
    if (link->host == nullptr) {
        error = "the network cannot be started";
        return nullptr;
    }
    link->peer = enet_host_connect(link->host, &address, CHANNELS, 0);
    if (link->peer == nullptr) {
        error = "the network cannot be started";
        return nullptr;
    }
    ENetEvent event{};
    if (enet_host_service(link->host, &event, timeout_ms) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
        enet_peer_timeout(link->peer, 0, TIMEOUT_MIN_MS, TIMEOUT_MAX_MS);
        // The host sees the connection only once our acknowledgement has reached it.
        enet_host_flush(link->host);
        return std::unique_ptr<EnetTransport>(new EnetTransport(std::move(link)));
    }
    error = "no answer from " + host_name + ":" + std::to_string(port);
    return nullptr;
}

void EnetTransport::send(std::span<const uint8_t> packet)
{
    if (state_ != LinkState::OPEN || link_->peer == nullptr) {
        return;
    }
    ENetPacket* p = enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE);
    if (p != nullptr && enet_peer_send(link_->peer, 0, p) != 0) {
        enet_packet_destroy(p);
    }
    // Out at once: the other side may be waiting for exactly this.
    enet_host_flush(link_->host);
}

std::optional<std::vector<uint8_t>> EnetTransport::receive(uint32_t wait_ms)
{
    ENetEvent event{};
    while (state_ == LinkState::OPEN && enet_host_service(link_->host, &event, wait_ms) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_RECEIVE: {
            std::vector<uint8_t> packet(event.packet->data, event.packet->data + event.packet->dataLength);
            enet_packet_destroy(event.packet);
            return packet;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            // ENet frees the peer itself once it reports it gone.
            link_->peer = nullptr;
            state_ = event.data == DISCONNECT_LEFT ? LinkState::LEFT : LinkState::TIMED_OUT;
            return std::nullopt;
        case ENET_EVENT_TYPE_CONNECT:
        case ENET_EVENT_TYPE_NONE:
            break;
        }
        wait_ms = 0;
    }
    return std::nullopt;
}

uint16_t EnetTransport::port() const { return link_->host->address.port; }

uint32_t EnetTransport::round_trip_ms() const { return link_->peer == nullptr ? 0 : link_->peer->roundTripTime; }
uint32_t EnetTransport::round_trip_spread_ms() const
{
    return link_->peer == nullptr ? 0 : link_->peer->roundTripTimeVariance;
}

void EnetTransport::close()
{
    if (link_ == nullptr || link_->peer == nullptr) {
        return;
    }
    enet_peer_disconnect_later(link_->peer, DISCONNECT_LEFT);
    ENetEvent event{};
    while (enet_host_service(link_->host, &event, CLOSE_WAIT_MS) > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            link_->peer = nullptr;
            break;
        }
    }
    // The other side did not take all in time: it is told at once, whatever is still on the way.
    if (link_->peer != nullptr) {
        enet_peer_disconnect(link_->peer, DISCONNECT_LEFT);
        enet_host_flush(link_->host);
    }
    state_ = LinkState::LEFT;
}
