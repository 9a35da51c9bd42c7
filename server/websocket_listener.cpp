#include "server/websocket_listener.h"

#include <libwebsockets.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <vector>

namespace {

constexpr const char* RELAY_PROTOCOL = "pairfall-relay";
constexpr const char* ENET_SOCKET = "enet-socket";
// How often all of ENet's hosts are serviced (resends, pings, time-outs) and a slice of the
// watchers is served, and the relay's own look; a host's socket with something to read wakes the
// loop at once besides.
constexpr lws_usec_t ENET_SERVICE_US = 10 * LWS_US_PER_MS;
constexpr lws_usec_t RELAY_TICK_US = 100 * LWS_US_PER_MS;
// A frame arrives in pieces of at most this; a message is put together up to its bound.
constexpr size_t RECEIVE_PIECE = 4096;
// The handshake of a connection that never becomes a WebSocket, and the last words of one the
// relay closed, are given this long.
constexpr int HANDSHAKE_SECONDS = 5;
constexpr int IDLE_HTTP_SECONDS = 2;
constexpr int CLOSE_SECONDS = 5;
constexpr size_t MAX_HEADER_BYTES = 2048;

uint64_t now_ms()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// A page's connection. It lives from the WebSocket's establishment to its close.
struct SocketLink : RelayLink {
    lws* wsi = nullptr;
    RelayServer::ClientId id = 0;
    bool known = false;
    bool closing = false;
    std::deque<std::vector<uint8_t>> out;   // each with LWS_PRE bytes of room before the message
    size_t queued = 0;
    std::vector<uint8_t> in;                // the message being put together

    void send(std::span<const uint8_t> packet, bool) override
    {
        if (closing) {
            return;
        }
        std::vector<uint8_t> message(LWS_PRE + packet.size());
        std::memcpy(message.data() + LWS_PRE, packet.data(), packet.size());
        out.push_back(std::move(message));
        queued += packet.size();
        lws_callback_on_writable(wsi);
    }
    void close() override
    {
        if (!closing) {
            closing = true;
            lws_callback_on_writable(wsi);
            lws_set_timeout(wsi, PENDING_TIMEOUT_USER_OK, CLOSE_SECONDS);
        }
    }
    size_t queued_bytes() const override { return queued; }
    std::optional<uint32_t> round_trip_ms() const override { return std::nullopt; }
    uint32_t round_trip_spread_ms() const override { return 0; }
};

struct Session {
    SocketLink* link;
};

}  // namespace

struct WebSocketListener::Loop {
    RelayServer& relay;
    EnetListener& enet;
    lws_context* context = nullptr;
    // The list entry first, so that lws's pointer to it is a pointer to the timer.
    struct Timer {
        lws_sorted_usec_list_t entry{};
        Loop* loop = nullptr;
    };
    Timer enet_timer, relay_timer;
    std::vector<lws_protocols> protocols;
    // ENet's socket for each descriptor that lws was given.
    std::vector<std::pair<int, int>> enet_sockets;

    Loop(RelayServer& r, EnetListener& e) : relay(r), enet(e) {}

    static Loop& of(lws* wsi) { return *static_cast<Loop*>(lws_context_user(lws_get_context(wsi))); }

    int on_relay(lws* wsi, lws_callback_reasons reason, Session* session, void* in, size_t length);
    int on_enet(lws* wsi, lws_callback_reasons reason);
    void established(lws* wsi, Session& session);
    void receive(lws* wsi, SocketLink& link, std::span<const uint8_t> piece);
    int writeable(lws* wsi, SocketLink& link);
};

void WebSocketListener::Loop::established(lws* wsi, Session& session)
{
    auto* link = new SocketLink;
    link->wsi = wsi;
    session.link = link;
    char address[64] = {};
    lws_get_peer_simple(wsi, address, sizeof address);
    if (const auto id = relay.connected(*link, address, now_ms())) {
        link->id = *id;
        link->known = true;
    } else {
        link->close();
    }
}

void WebSocketListener::Loop::receive(lws* wsi, SocketLink& link, std::span<const uint8_t> piece)
{
    if (link.closing) {
        return;
    }
    if (lws_is_first_fragment(wsi)) {
        link.in.clear();
    }
    // Text is no message of ours, and a message past its bound is not waited for to its end: a
    // frame that says it is longer is refused at its first piece.
    const size_t remaining = lws_remaining_packet_payload(wsi);
    if (!lws_frame_is_binary(wsi) || link.in.size() + piece.size() > 1 + MAX_RELAYED_BYTES ||
        remaining > 1 + MAX_RELAYED_BYTES - link.in.size() - piece.size()) {
        relay.misbehaved(link.id);
        return;
    }
    link.in.insert(link.in.end(), piece.begin(), piece.end());
    if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
        relay.received(link.id, link.in, true, now_ms());
        // A large message's room is given back; a small one's kept for the next.
        if (link.in.capacity() > RECEIVE_PIECE) {
            std::vector<uint8_t>().swap(link.in);
        }
        link.in.clear();
    }
}

int WebSocketListener::Loop::writeable(lws* wsi, SocketLink& link)
{
    if (!link.out.empty()) {
        std::vector<uint8_t>& message = link.out.front();
        const size_t size = message.size() - LWS_PRE;
        if (lws_write(wsi, message.data() + LWS_PRE, size, LWS_WRITE_BINARY) < static_cast<int>(size)) {
            return -1;
        }
        link.queued -= size;
        link.out.pop_front();
        if (!link.out.empty() || link.closing) {
            lws_callback_on_writable(wsi);
        }
        return 0;
    }
    if (link.closing) {
        lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
        return -1;
    }
    return 0;
}

int WebSocketListener::Loop::on_relay(lws* wsi, lws_callback_reasons reason, Session* session, void* in, size_t length)
{
    switch (reason) {
    case LWS_CALLBACK_ESTABLISHED:
        established(wsi, *session);
        return 0;
    case LWS_CALLBACK_RECEIVE:
        if (session->link != nullptr) {
            receive(wsi, *session->link, {static_cast<const uint8_t*>(in), length});
        }
        return 0;
    case LWS_CALLBACK_SERVER_WRITEABLE:
        return session->link != nullptr ? writeable(wsi, *session->link) : 0;
    case LWS_CALLBACK_CLOSED:
        if (session->link != nullptr) {
            if (session->link->known && !session->link->closing) {
                relay.disconnected(session->link->id, false);
            }
            delete session->link;
            session->link = nullptr;
        }
        return 0;
    case LWS_CALLBACK_HTTP:
        // Nothing is served but the WebSocket.
        lws_return_http_status(wsi, HTTP_STATUS_NOT_FOUND, nullptr);
        return -1;
    default:
        return 0;
    }
}

int WebSocketListener::Loop::on_enet(lws* wsi, lws_callback_reasons reason)
{
    if (reason == LWS_CALLBACK_RAW_RX_FILE) {
        const int given = lws_get_socket_fd(wsi);
        for (const auto& [adopted, own] : enet_sockets) {
            if (adopted == given) {
                enet.service_socket(own, now_ms());
            }
        }
    }
    return 0;
}

namespace {

int relay_callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t length)
{
    return WebSocketListener::Loop::of(wsi).on_relay(wsi, reason, static_cast<Session*>(user), in, length);
}

int enet_callback(lws* wsi, lws_callback_reasons reason, void*, void*, size_t)
{
    // The vhost's own calls come before any socket is adopted.
    if (lws_get_context(wsi) == nullptr || lws_context_user(lws_get_context(wsi)) == nullptr) {
        return 0;
    }
    return WebSocketListener::Loop::of(wsi).on_enet(wsi, reason);
}

WebSocketListener::Loop* loop_of(lws_sorted_usec_list_t* entry)
{
    return reinterpret_cast<WebSocketListener::Loop::Timer*>(entry)->loop;
}

void enet_due(lws_sorted_usec_list_t* entry)
{
    WebSocketListener::Loop* loop = loop_of(entry);
    loop->relay.serve_watchers(now_ms());
    loop->relay.serve_directory(now_ms());
    loop->enet.service(now_ms());
    lws_sul_schedule(loop->context, 0, entry, enet_due, ENET_SERVICE_US);
}

void relay_due(lws_sorted_usec_list_t* entry)
{
    WebSocketListener::Loop* loop = loop_of(entry);
    loop->relay.tick(now_ms());
    loop->enet.service(now_ms());
    lws_sul_schedule(loop->context, 0, entry, relay_due, RELAY_TICK_US);
}

}  // namespace

WebSocketListener::WebSocketListener(std::unique_ptr<Loop> loop) : loop_(std::move(loop)) {}

WebSocketListener::~WebSocketListener()
{
    if (loop_ != nullptr && loop_->context != nullptr) {
        lws_context_destroy(loop_->context);
    }
}

std::unique_ptr<WebSocketListener> WebSocketListener::open(const ServerOptions& options, RelayServer& relay,
                                                           EnetListener& enet, std::string& error)
{
    // Only what goes wrong is said, on standard error; lws's own chatter is not.
    lws_set_log_level(LLL_ERR, nullptr);
    auto loop = std::make_unique<Loop>(relay, enet);
    loop->protocols = {
        {RELAY_PROTOCOL, relay_callback, sizeof(Session), RECEIVE_PIECE, 0, nullptr, 0},
        {ENET_SOCKET, enet_callback, 0, 0, 0, nullptr, 0},
        {nullptr, nullptr, 0, 0, 0, nullptr, 0},
    };
    lws_context_creation_info info{};
    info.port = options.port == 0 ? CONTEXT_PORT_NO_LISTEN : options.port;
    info.iface = options.bind_address.empty() ? nullptr : options.bind_address.c_str();
    info.protocols = loop->protocols.data();
    info.gid = static_cast<gid_t>(-1);
    info.uid = static_cast<uid_t>(-1);
    info.user = loop.get();
    info.timeout_secs = HANDSHAKE_SECONDS;
    info.keepalive_timeout = IDLE_HTTP_SECONDS;
    info.max_http_header_data = MAX_HEADER_BYTES;
    info.max_http_header_pool = 64;
    info.fd_limit_per_thread = static_cast<unsigned>(options.max_clients + 64);
    // A connection whose other end vanished without a word is found by TCP's keep-alive too.
    info.ka_time = 30;
    info.ka_probes = 3;
    info.ka_interval = 10;
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
    if (!options.certificate.empty()) {
        info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
        info.ssl_cert_filepath = options.certificate.c_str();
        info.ssl_private_key_filepath = options.key.c_str();
    }
    loop->context = lws_create_context(&info);
    if (loop->context == nullptr) {
        error = options.certificate.empty()
                    ? "TCP port " + std::to_string(options.port) + " is taken or cannot be opened"
                    : "TCP port " + std::to_string(options.port) + " cannot be opened with the certificate " +
                          options.certificate + " and the key " + options.key;
        return nullptr;
    }
    lws_vhost* vhost = lws_get_vhost_by_name(loop->context, "default");
    for (const int socket : enet.sockets()) {
        // lws closes what it adopted; ENet keeps its own descriptor.
        lws_sock_file_fd_type fd{};
        fd.filefd = dup(socket);
        loop->enet_sockets.emplace_back(fd.filefd, socket);
        if (vhost == nullptr || lws_adopt_descriptor_vhost(vhost, LWS_ADOPT_RAW_FILE_DESC, fd, ENET_SOCKET, nullptr) == nullptr) {
            error = "the UDP sockets cannot be served";
            return nullptr;
        }
    }
    loop->enet_timer.loop = loop->relay_timer.loop = loop.get();
    lws_sul_schedule(loop->context, 0, &loop->enet_timer.entry, enet_due, ENET_SERVICE_US);
    lws_sul_schedule(loop->context, 0, &loop->relay_timer.entry, relay_due, RELAY_TICK_US);
    return std::unique_ptr<WebSocketListener>(new WebSocketListener(std::move(loop)));
}

void WebSocketListener::run(const volatile std::sig_atomic_t& stopping)
{
    while (stopping == 0 && lws_service(loop_->context, 0) >= 0) {
    }
}

void WebSocketListener::wake() { lws_cancel_service(loop_->context); }

bool WebSocketListener::adopt(int socket)
{
    lws_vhost* vhost = lws_get_vhost_by_name(loop_->context, "default");
    return vhost != nullptr && lws_adopt_socket_vhost(vhost, socket) != nullptr;
}

void WebSocketListener::service_once() { lws_service(loop_->context, 0); }
