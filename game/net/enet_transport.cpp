#include "game/net/enet_transport.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// The reliable, ordered channel, and one for packets that may be lost.
constexpr size_t CHANNELS = 2;
constexpr uint8_t RELIABLE_CHANNEL = 0;
constexpr uint8_t UNRELIABLE_CHANNEL = 1;
// A side that has not acknowledged anything for this long is taken for gone. ENet doubles its
// resend interval from the round trip up to the limit, so a slow link is not mistaken for a dead
// one before this. The match itself gives up sooner (10 s without a packet, lockstep_backend.cpp);
// this is for the connection alone.
constexpr uint32_t TIMEOUT_MIN_MS = 20000;
constexpr uint32_t TIMEOUT_MAX_MS = 20000;
// The largest packet the protocol sends is a level file; a peer may not make us hold more.
constexpr size_t MAXIMUM_PACKET_SIZE = 1 << 20;
constexpr size_t MAXIMUM_WAITING_DATA = 4 << 20;
constexpr uint32_t DISCONNECT_LEFT = 1;
constexpr uint32_t DISCONNECT_BUSY = 2;
// The host keeps a few slots, so that a caller that never finishes its connection (a spoofed
// CONNECT, which ENet would keep for its 30 s) cannot take the only one; such a caller gives way
// after this long, and one that comes while a match is on is told the host is busy.
constexpr size_t HOST_SLOTS = 4;
constexpr enet_uint32 HALF_OPEN_MS = 2000;
constexpr uint32_t CLOSE_WAIT_MS = 300;
// How long the service thread waits on the socket between two looks.
constexpr uint32_t SERVICE_WAIT_MS = 1;
// ENet takes its first measure of the round trip for the whole of it and half of it for the
// spread, and moves both by an eighth and a quarter at each later one: the few packets of a
// match's start leave the spread at a third of the round trip, and the input delay a tick too
// long. So a connection begins with a few pings of ENet's own, each answered at once, whose
// answers settle the measure within a round trip.
constexpr int SETTLING_PINGS = 16;
constexpr enet_uint32 SETTLING_PING_EVERY_MS = 10;

bool enet_ready()
{
    static const bool ready = enet_initialize() == 0;
    return ready;
}

ENetHost* make_host(const ENetAddress* address, size_t slots)
{
    ENetHost* host = enet_host_create(address, slots, CHANNELS, 0, 0);
    if (host != nullptr) {
        host->maximumPacketSize = MAXIMUM_PACKET_SIZE;
        host->maximumWaitingData = MAXIMUM_WAITING_DATA;
    }
    return host;
}

// What the match sends unreliably is sent again soon anyway, so that a lost datagram costs no
// resend; ENet's throttle drops such packets on purpose whenever the round trip grows (as at each
// loss that ENet resends), which would take away exactly the copies a loss needs. Never
// slowing down keeps every one of them. ENet tells the other side (here, or the relay server)
// the same, so that neither way throttles.
void keep_every_unreliable_packet(ENetPeer* peer)
{
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
}

}  // namespace

// Once connected, a thread of its own services the connection: acknowledgements, resends and the
// round trip's measure then follow the link itself, not the moments the game looks at it (which,
// in a window held back to real time, may be a tick apart). Every ENet call holds the mutex.
struct EnetLink {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::vector<uint8_t>> packets;
    LinkState state = LinkState::OPEN;
    // When each of the host's slots was first seen half open; 0 for none.
    std::vector<enet_uint32> half_open_since;
    std::atomic<bool> stopping{false};
    std::thread service;
    int pings_left = SETTLING_PINGS;
    enet_uint32 pinged_at = 0;

    void start_service()
    {
        keep_every_unreliable_packet(peer);
        service = std::thread([this] { serve(); });
    }
    void settle_round_trip()
    {
        const enet_uint32 now = enet_time_get();
        if (pings_left > 0 && peer != nullptr && now - pinged_at >= SETTLING_PING_EVERY_MS) {
            enet_peer_ping(peer);
            enet_host_flush(host);
            pinged_at = now;
            --pings_left;
        }
    }
    void stop_service()
    {
        stopping = true;
        if (service.joinable()) {
            service.join();
        }
    }
    // Takes every event that has come; the lock is held.
    void take_events()
    {
        reap_half_open();
        ENetEvent event{};
        while (state == LinkState::OPEN && enet_host_service(host, &event, 0) > 0) {
            if (event.peer != peer) {
                refuse_other(event);
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                packets.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                // ENet frees the peer itself once it reports it gone.
                peer = nullptr;
                state = event.data == DISCONNECT_LEFT   ? LinkState::LEFT
                        : event.data == DISCONNECT_BUSY ? LinkState::REFUSED
                                                        : LinkState::TIMED_OUT;
            }
        }
    }
    // A second caller while the match is on: told the host is busy, and heard no more.
    static void refuse_other(const ENetEvent& event)
    {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            enet_peer_disconnect(event.peer, DISCONNECT_BUSY);
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
    }
    // A caller whose connection stays half open (it never acknowledged our answer) gives its slot
    // up after HALF_OPEN_MS.
    void reap_half_open()
    {
        half_open_since.resize(host->peerCount, 0);
        const enet_uint32 now = std::max<enet_uint32>(enet_time_get(), 1);
        for (size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer& slot = host->peers[i];
            const bool half_open =
                &slot != peer && (slot.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                                  slot.state == ENET_PEER_STATE_CONNECTION_PENDING ||
                                  slot.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED);
            if (!half_open) {
                half_open_since[i] = 0;
            } else if (half_open_since[i] == 0) {
                half_open_since[i] = now;
            } else if (now - half_open_since[i] >= HALF_OPEN_MS) {
                enet_peer_reset(&slot);
                half_open_since[i] = 0;
            }
        }
    }
    void serve()
    {
        while (!stopping) {
            enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
            enet_socket_wait(host->socket, &condition, SERVICE_WAIT_MS);
            {
                const std::lock_guard lock(mutex);
                take_events();
                if (state == LinkState::OPEN) {
                    settle_round_trip();
                }
            }
            arrived.notify_all();
        }
    }
    ~EnetLink()
    {
        stop_service();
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
    link->host = make_host(&address, HOST_SLOTS);
    if (link->host == nullptr) {
        error = "port " + std::to_string(port) + " is taken or cannot be opened";
        return nullptr;
    }
    return std::unique_ptr<EnetTransport>(new EnetTransport(std::move(link)));
}

bool EnetTransport::accept(uint32_t wait_ms)
{
    if (link_->peer != nullptr) {
        return true;
    }
    link_->reap_half_open();
    ENetEvent event{};
    while (enet_host_service(link_->host, &event, wait_ms) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            link_->peer = event.peer;
            enet_peer_timeout(event.peer, 0, TIMEOUT_MIN_MS, TIMEOUT_MAX_MS);
            link_->start_service();
            return true;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
        wait_ms = 0;
    }
    return false;
}

std::unique_ptr<EnetTransport> EnetTransport::connect(const std::string& host_name, uint16_t port, std::string& error)
{
    if (!enet_ready()) {
        error = "the network cannot be started";
        return nullptr;
    }
    ENetAddress address{};
    if (host_name.find(':') != std::string::npos) {
        // Debian's ENet (1.3) speaks IPv4 only.
        error = "IPv6 addresses such as " + host_name + " cannot be reached by this build; give an IPv4 address or a name";
        return nullptr;
    }
    if (enet_address_set_host(&address, host_name.c_str()) != 0) {
        error = "no host " + host_name;
        return nullptr;
    }
    address.port = port;
    auto link = std::make_unique<EnetLink>();
    link->host = make_host(nullptr, 1);
    if (link->host == nullptr) {
        error = "the network cannot be started";
        return nullptr;
    }
    link->peer = enet_host_connect(link->host, &address, CHANNELS, 0);
    if (link->peer == nullptr) {
        error = "the network cannot be started";
        return nullptr;
    }
    auto transport = std::unique_ptr<EnetTransport>(new EnetTransport(std::move(link)));
    transport->answer_error_ = "no answer from " + host_name + ":" + std::to_string(port);
    return transport;
}

bool EnetTransport::attempt_over() const { return link_->peer == nullptr; }

bool EnetTransport::connected(uint32_t wait_ms, std::string& error)
{
    if (link_->service.joinable()) {
        return true;
    }
    ENetEvent event{};
    while (enet_host_service(link_->host, &event, wait_ms) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            enet_peer_timeout(link_->peer, 0, TIMEOUT_MIN_MS, TIMEOUT_MAX_MS);
            // The host sees the connection only once our acknowledgement has reached it.
            enet_host_flush(link_->host);
            link_->start_service();
            return true;
        }
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            link_->peer = nullptr;
            link_->state = event.data == DISCONNECT_BUSY ? LinkState::REFUSED : LinkState::TIMED_OUT;
            error = event.data == DISCONNECT_BUSY ? "the host is playing another match" : answer_error_;
            return false;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
        wait_ms = 0;
    }
    error = answer_error_;
    return false;
}

void EnetTransport::send(std::span<const uint8_t> packet)
{
    const std::lock_guard lock(link_->mutex);
    if (link_->state != LinkState::OPEN || link_->peer == nullptr) {
        return;
    }
    ENetPacket* p = enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE);
    if (p != nullptr && enet_peer_send(link_->peer, RELIABLE_CHANNEL, p) != 0) {
        enet_packet_destroy(p);
    }
    // Out at once: the other side may be waiting for exactly this.
    enet_host_flush(link_->host);
}

void EnetTransport::send_unreliable(std::span<const uint8_t> packet)
{
    const std::lock_guard lock(link_->mutex);
    if (link_->state != LinkState::OPEN || link_->peer == nullptr) {
        return;
    }
    ENetPacket* p = enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_UNSEQUENCED);
    if (p != nullptr && enet_peer_send(link_->peer, UNRELIABLE_CHANNEL, p) != 0) {
        enet_packet_destroy(p);
    }
    enet_host_flush(link_->host);
}

std::optional<std::vector<uint8_t>> EnetTransport::receive(uint32_t wait_ms)
{
    std::unique_lock lock(link_->mutex);
    link_->arrived.wait_for(lock, std::chrono::milliseconds(wait_ms),
                            [this] { return !link_->packets.empty() || link_->state != LinkState::OPEN; });
    if (link_->packets.empty()) {
        return std::nullopt;
    }
    std::vector<uint8_t> packet = std::move(link_->packets.front());
    link_->packets.pop_front();
    return packet;
}

LinkState EnetTransport::state() const
{
    const std::lock_guard lock(link_->mutex);
    // What came before the other side left is still read first.
    return link_->packets.empty() ? link_->state : LinkState::OPEN;
}

void EnetTransport::set_time_out_ms(uint32_t ms)
{
    const std::lock_guard lock(link_->mutex);
    if (link_->peer != nullptr) {
        enet_peer_timeout(link_->peer, 0, ms, ms);
    }
}

uint16_t EnetTransport::port() const { return link_->host->address.port; }

uint32_t EnetTransport::round_trip_ms() const
{
    const std::lock_guard lock(link_->mutex);
    return link_->peer == nullptr ? 0 : link_->peer->roundTripTime;
}

uint32_t EnetTransport::round_trip_spread_ms() const
{
    const std::lock_guard lock(link_->mutex);
    return link_->peer == nullptr ? 0 : link_->peer->roundTripTimeVariance;
}

// Once the last settling ping has had a round trip (and a little) to be answered.
bool EnetTransport::round_trip_settled() const
{
    const std::lock_guard lock(link_->mutex);
    if (link_->peer == nullptr) {
        return true;
    }
    return link_->pings_left == 0 &&
           enet_time_get() - link_->pinged_at >= link_->peer->roundTripTime + SETTLING_PING_EVERY_MS;
}

void EnetTransport::close()
{
    if (link_ == nullptr) {
        return;
    }
    link_->stop_service();
    if (link_->peer == nullptr) {
        link_->state = LinkState::LEFT;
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
    link_->state = LinkState::LEFT;
}

std::unique_ptr<Transport> connect_to_server(const std::string& name, uint16_t port, uint32_t timeout_ms,
                                             const KeepWaiting& keep_waiting, std::string& error)
{
    return EnetTransport::join(name, port, timeout_ms, keep_waiting, error);
}

std::unique_ptr<Transport> wait_for_guest(uint16_t port, const std::string& bind_address,
                                          const KeepWaiting& keep_waiting, std::string& error)
{
    return EnetTransport::host(port, bind_address, keep_waiting, error);
}

std::unique_ptr<Transport> connect_to_host(const std::string& name, uint16_t port, uint32_t timeout_ms,
                                           const KeepWaiting& keep_waiting, std::string& error)
{
    return EnetTransport::join(name, port, timeout_ms, keep_waiting, error);
}

void pause_before_retry(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string own_addresses()
{
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) {
        return {};
    }
    std::string list;
    for (const ifaddrs* entry = all; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) {
            list += (list.empty() ? "" : "  ") + std::string(text);
        }
    }
    freeifaddrs(all);
    return list;
}
