#include "server/enet_listener.h"

#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Each look at a host walks all its peers: many small hosts cost less than a few large ones. The
// kernel spreads the players over them by a hash of their addresses, not evenly, hence the room.
constexpr size_t PLAYERS_PER_HOST = 500;
constexpr size_t ROOM_PER_HOST = 3;   // halves: 1.5 times the players it should get
constexpr size_t ENET_PEER_LIMIT = 4095;
constexpr size_t CHANNELS = 2;            // 0 reliable and ordered, 1 unreliable
constexpr uint32_t TIMEOUT_MIN_MS = 3000;
constexpr uint32_t TIMEOUT_MAX_MS = 5000;
// Fragments of a large packet that a player may make us hold while it is still coming.
constexpr size_t MAX_WAITING_DATA = 2 * (1 + MAX_RELAYED_BYTES);

constexpr uint32_t DISCONNECT_LEFT = 1;
// A host that nothing woke for this long is looked at for its own business: resends go out about
// a round trip after the send, and on a quiet host nothing else would make them.
constexpr uint64_t QUIET_SERVICE_MS = 10;

void count_down(ENetPacket* packet);

}  // namespace

// A player over ENet. It lives as long as its peer: freed when ENet reports the peer gone, by
// which time ENet has destroyed every packet still queued for it.
struct EnetListener::PeerLink : RelayLink {
    ENetPeer* peer = nullptr;
    RelayServer::ClientId id = 0;
    bool known = false;    // the relay took it
    bool closed = false;   // the relay said goodbye; ENet still sends what is queued
    char* sent = nullptr;  // its host's flag: something to flush
    size_t queued = 0;     // bytes handed to ENet and not yet acknowledged (or sent, if unreliable)

    void send(std::span<const uint8_t> packet, bool reliable) override
    {
        if (closed) {
            return;
        }
        ENetPacket* p = enet_packet_create(packet.data(), packet.size(),
                                           reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
        if (p == nullptr) {
            return;
        }
        p->userData = this;
        p->freeCallback = count_down;
        queued += packet.size();
        if (enet_peer_send(peer, reliable ? 0 : 1, p) != 0) {
            enet_packet_destroy(p);
        }
        *sent = 1;
    }
    void close() override
    {
        if (!closed) {
            closed = true;
            enet_peer_disconnect_later(peer, DISCONNECT_LEFT);
            *sent = 1;
        }
    }
    size_t queued_bytes() const override { return queued; }
    std::optional<uint32_t> round_trip_ms() const override { return peer->roundTripTime; }
    uint32_t round_trip_spread_ms() const override { return peer->roundTripTimeVariance; }
};

namespace {

void count_down(ENetPacket* packet)
{
    auto* link = static_cast<EnetListener::PeerLink*>(packet->userData);
    link->queued -= std::min(link->queued, packet->dataLength);
}

bool enet_ready()
{
    static const bool ready = enet_initialize() == 0;
    return ready;
}

// A socket already on the port, ours or another program's, without the sharing below: the port
// is taken.
bool port_is_free(const ENetAddress& address)
{
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(address.port);
    in.sin_addr.s_addr = address.host;
    const bool free = probe >= 0 && bind(probe, reinterpret_cast<const sockaddr*>(&in), sizeof in) == 0;
    if (probe >= 0) {
        ::close(probe);
    }
    return free;
}

ENetHost* open_host(const ENetAddress& address, size_t peers)
{
    ENetHost* host = enet_host_create(nullptr, peers, CHANNELS, 0, 0);
    if (host == nullptr) {
        return nullptr;
    }
    const int on = 1;
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(address.port);
    in.sin_addr.s_addr = address.host;
    if (setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
        bind(host->socket, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0) {
        enet_host_destroy(host);
        return nullptr;
    }
    host->address = address;
    host->maximumPacketSize = 1 + MAX_RELAYED_BYTES;
    host->maximumWaitingData = MAX_WAITING_DATA;
    return host;
}

}  // namespace

EnetListener::~EnetListener()
{
    // Destroying a host resets its peers, which destroys their packets: the links go after.
    std::vector<PeerLink*> links;
    for (ENetHost* host : hosts_) {
        for (size_t i = 0; i < host->peerCount; ++i) {
            if (host->peers[i].data != nullptr) {
                links.push_back(static_cast<PeerLink*>(host->peers[i].data));
            }
        }
        enet_host_destroy(host);
    }
    for (PeerLink* link : links) {
        delete link;
    }
}

std::unique_ptr<EnetListener> EnetListener::open(const std::string& bind_address, uint16_t port, size_t max_clients,
                                                 RelayServer& relay, std::string& error, bool shared)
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
    if (!shared && !port_is_free(address)) {
        error = "UDP port " + std::to_string(port) + " is taken or cannot be opened: " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<EnetListener> listener(new EnetListener(relay));
    const size_t count = std::max<size_t>(1, (max_clients + PLAYERS_PER_HOST - 1) / PLAYERS_PER_HOST);
    const size_t peers = std::min(ENET_PEER_LIMIT, (max_clients * ROOM_PER_HOST / 2 + count - 1) / count);
    listener->sent_ = std::make_unique<char[]>(count);
    listener->serviced_ms_.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        ENetHost* host = open_host(address, peers);
        if (host == nullptr) {
            error = "UDP port " + std::to_string(port) + " cannot be opened";
            return nullptr;
        }
        listener->hosts_.push_back(host);
    }
    return listener;
}

// One look at the host: ENet reads what has come (up to 256 datagrams), sends what is due and
// acknowledges, walking all of the host's peers twice on the way; the events it found are then
// taken without another walk. What is still unread makes the socket wake the loop again.
void EnetListener::take_events(size_t index, uint64_t now_ms)
{
    ENetHost* host = hosts_[index];
    serviced_ms_[index] = now_ms;
    ENetEvent event{};
    for (int got = enet_host_service(host, &event, 0); got > 0; got = enet_host_check_events(host, &event)) {
        auto* link = static_cast<PeerLink*>(event.peer->data);
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            link = new PeerLink;
            link->peer = event.peer;
            link->sent = &sent_[index];
            event.peer->data = link;
            enet_peer_timeout(event.peer, 0, TIMEOUT_MIN_MS, TIMEOUT_MAX_MS);
            char ip[64] = {};
            enet_address_get_host_ip(&event.peer->address, ip, sizeof ip);
            if (const auto id = relay_.connected(*link, ip, now_ms)) {
                link->id = *id;
                link->known = true;
            } else {
                link->close();
            }
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
            if (link != nullptr && link->known && !link->closed) {
                relay_.received(link->id, {event.packet->data, event.packet->dataLength},
                                (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0, now_ms);
            }
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (link != nullptr) {
                if (link->known) {
                    // A player that leaves says so (the game's transport sends DISCONNECT_LEFT);
                    // one that stops answering says nothing.
                    relay_.disconnected(link->id, event.data != DISCONNECT_LEFT);
                }
                event.peer->data = nullptr;
                delete link;
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
}

// What one host's players sent may be queued on another's.
void EnetListener::flush_sent()
{
    for (size_t i = 0; i < hosts_.size(); ++i) {
        if (sent_[i] != 0) {
            sent_[i] = 0;
            enet_host_flush(hosts_[i]);
        }
    }
}

void EnetListener::service(uint64_t now_ms)
{
    for (size_t i = 0; i < hosts_.size(); ++i) {
        take_events(i, now_ms);
    }
    flush_sent();
}

void EnetListener::service_quiet(uint64_t now_ms)
{
    for (size_t i = 0; i < hosts_.size(); ++i) {
        if (now_ms - serviced_ms_[i] >= QUIET_SERVICE_MS) {
            take_events(i, now_ms);
        }
    }
}

void EnetListener::serve_in(EventLoop& loop)
{
    for (size_t i = 0; i < hosts_.size(); ++i) {
        loop.watch(hosts_[i]->socket, [this, i] { take_events(i, EventLoop::now_ms()); });
    }
    // Half the period, so that no host goes much longer than it without a look.
    loop.every(QUIET_SERVICE_MS / 2, [this] { service_quiet(EventLoop::now_ms()); });
    loop.after_each_pass([this] { flush_sent(); });
}
