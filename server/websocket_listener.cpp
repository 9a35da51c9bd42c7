#include "server/websocket_listener.h"

#include <arpa/inet.h>
#include <libwebsockets.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

namespace {

constexpr const char* RELAY_PROTOCOL = "pairfall-relay";
// A frame arrives in pieces of at most this; a message is put together up to its bound.
constexpr size_t RECEIVE_PIECE = 4096;
// The handshake of a connection that never becomes a WebSocket, and the last words of one the
// relay closed, are given this long.
constexpr int HANDSHAKE_SECONDS = 5;
constexpr int IDLE_HTTP_SECONDS = 2;
constexpr int CLOSE_SECONDS = 5;
constexpr size_t MAX_HEADER_BYTES = 2048;

uint64_t now_ms() { return EventLoop::now_ms(); }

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
    lws_context* context = nullptr;
    std::vector<lws_protocols> protocols;
    void* foreign_loops[1] = {nullptr};
    // The port's TCP socket where other processes share it, ours rather than lws's.
    int shared_listener = -1;
    EventLoop* event_loop = nullptr;

    explicit Loop(RelayServer& r) : relay(r) {}
    ~Loop()
    {
        if (shared_listener >= 0) {
            event_loop->forget(shared_listener);
            ::close(shared_listener);
        }
    }
    void accept_shared();

    static Loop& of(lws* wsi) { return *static_cast<Loop*>(lws_context_user(lws_get_context(wsi))); }

    int on_relay(lws* wsi, lws_callback_reasons reason, Session* session, void* in, size_t length);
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

namespace {

// lws (4.1) cannot share its listening socket with other processes: where the port is shared, the
// socket is ours, with SO_REUSEPORT, and each connection it takes is handed to lws as lws's own
// would be.
int open_shared_listener(const std::string& bind_address, uint16_t port)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        return -1;
    }
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if ((!bind_address.empty() && inet_pton(AF_INET, bind_address.c_str(), &address.sin_addr) != 1) ||
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        setsockopt(listener, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
        bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, SOMAXCONN) != 0) {
        ::close(listener);
        return -1;
    }
    return listener;
}

// The keep-alive that lws gives the connections it accepts itself.
void keep_alive(int socket)
{
    const int on = 1, idle_s = 30, interval_s = 10, probes = 3;
    setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle_s, sizeof idle_s);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval_s, sizeof interval_s);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

}  // namespace

void WebSocketListener::Loop::accept_shared()
{
    lws_vhost* vhost = lws_get_vhost_by_name(context, "default");
    for (int taken = accept4(shared_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC); taken >= 0;
         taken = accept4(shared_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) {
        keep_alive(taken);
        if (vhost == nullptr) {
            ::close(taken);
        } else {
            // lws closes what it could not take.
            lws_adopt_socket_vhost(vhost, taken);
        }
    }
}

namespace {

int relay_callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t length)
{
    return WebSocketListener::Loop::of(wsi).on_relay(wsi, reason, static_cast<Session*>(user), in, length);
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
                                                           EventLoop& event_loop, std::string& error)
{
    // Only what goes wrong is said, on standard error; lws's own chatter is not.
    lws_set_log_level(LLL_ERR, nullptr);
    auto loop = std::make_unique<Loop>(relay);
    loop->protocols = {
        {RELAY_PROTOCOL, relay_callback, sizeof(Session), RECEIVE_PIECE, 0, nullptr, 0},
        {nullptr, nullptr, 0, 0, 0, nullptr, 0},
    };
    lws_context_creation_info info{};
    const bool shared = options.share_port && options.port != 0;
    info.port = options.port == 0 || shared ? CONTEXT_PORT_NO_LISTEN : options.port;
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
    // lws waits in the server's own loop (libev, on epoll), not in a poll() of its own over all
    // its connections.
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6 | LWS_SERVER_OPTION_LIBEV;
    loop->foreign_loops[0] = event_loop.native();
    info.foreign_loops = loop->foreign_loops;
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
    if (shared) {
        loop->shared_listener = open_shared_listener(options.bind_address, options.port);
        if (loop->shared_listener < 0) {
            error = "TCP port " + std::to_string(options.port) + " cannot be shared: " + std::strerror(errno);
            lws_context_destroy(loop->context);
            return nullptr;
        }
        loop->event_loop = &event_loop;
        Loop* taker = loop.get();
        event_loop.watch(loop->shared_listener, [taker] { taker->accept_shared(); });
    }
    return std::unique_ptr<WebSocketListener>(new WebSocketListener(std::move(loop)));
}

bool WebSocketListener::adopt(int socket)
{
    lws_vhost* vhost = lws_get_vhost_by_name(loop_->context, "default");
    return vhost != nullptr && lws_adopt_socket_vhost(vhost, socket) != nullptr;
}
