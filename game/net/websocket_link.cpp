// The page's connection to the relay server: the browser's WebSocket through emscripten's API,
// subprotocol pairfall-relay, one binary message for each relay message. The browser hands
// what comes to callbacks while the program waits; they only queue it, bounded, and the program
// takes it in its own calls. A page has no UDP, so it reaches nothing but the server.
#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include <chrono>
#include <deque>
#include <map>
#include <vector>

#include "game/net/transport.h"
#include "game/net/relay_messages.h"

namespace {

using Clock = std::chrono::steady_clock;

// A relay message is a type byte and at most a side byte before the match's packet.
constexpr size_t MAX_MESSAGE_BYTES = MAX_RELAYED_BYTES + 2;
// What may wait for the program: two level files and far more inputs than a match sends while
// the program is busy. A server that sends more is no server of ours.
constexpr size_t MAX_WAITING_BYTES = 8 << 20;
constexpr unsigned short CLOSE_NORMAL = 1000;

// Waits up to ms for the next thing the socket says (or for the page's input), the browser
// having the processor meanwhile.
EM_ASYNC_JS(void, link_wait, (double ms), {
    await new Promise(function(resolve) {
        var timer = setTimeout(done, ms);
        function done() {
            clearTimeout(timer);
            Module['linkWaker'] = null;
            resolve();
        }
        Module['linkWaker'] = done;
    });
});

// Ends the program's wait, its own or the page's wait for input, once the callback that calls
// this has returned: the program must not go on while a callback of its own is on the stack.
EM_JS(void, link_wake, (), {
    Promise.resolve().then(function() {
        if (Module['linkWaker']) Module['linkWaker']();
        if (Module['page'] && Module['page'].waker) Module['page'].waker();
    });
});

// Whether the page came over TLS, so that its server is reached over TLS too.
EM_JS(int, page_is_secure, (), { return location.protocol === 'https:' ? 1 : 0; });

class WebSocketLink;
// The links by their socket, so that a callback of a socket whose link is gone finds nothing.
std::map<EMSCRIPTEN_WEBSOCKET_T, WebSocketLink*>& links()
{
    static std::map<EMSCRIPTEN_WEBSOCKET_T, WebSocketLink*> all;
    return all;
}

class WebSocketLink : public Transport {
public:
    explicit WebSocketLink(const std::string& url) : asked_at_(Clock::now())
    {
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        attributes.url = url.c_str();
        attributes.protocols = "pairfall-relay";
        attributes.createOnMainThread = EM_TRUE;
        socket_ = emscripten_websocket_new(&attributes);
        if (socket_ <= 0) {
            state_ = LinkState::LEFT;
            return;
        }
        links()[socket_] = this;
        emscripten_websocket_set_onopen_callback(socket_, nullptr, opened);
        emscripten_websocket_set_onmessage_callback(socket_, nullptr, arrived);
        emscripten_websocket_set_onclose_callback(socket_, nullptr, closed);
    }
    ~WebSocketLink() override
    {
        if (socket_ > 0) {
            links().erase(socket_);
            emscripten_websocket_close(socket_, CLOSE_NORMAL, "");
            emscripten_websocket_delete(socket_);
        }
    }
    WebSocketLink(const WebSocketLink&) = delete;
    WebSocketLink& operator=(const WebSocketLink&) = delete;

    bool open() const { return open_; }

    void send(std::span<const uint8_t> packet) override
    {
        if (open_ && state_ == LinkState::OPEN) {
            std::vector<uint8_t> copy(packet.begin(), packet.end());
            emscripten_websocket_send_binary(socket_, copy.data(), static_cast<uint32_t>(copy.size()));
        }
    }
    std::optional<std::vector<uint8_t>> receive(uint32_t wait_ms) override
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
        for (;;) {
            if (!waiting_.empty()) {
                std::vector<uint8_t> message = std::move(waiting_.front());
                waiting_.pop_front();
                waiting_bytes_ -= message.size();
                return message;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (state_ != LinkState::OPEN || left <= 0) {
                return std::nullopt;
            }
            link_wait(static_cast<double>(left));
        }
    }
    LinkState state() const override { return state_; }
    // TCP measures nothing that a page can read: the opening handshake took about two round trips
    // (the connection, then the upgrade), and the server tells the other side's.
    uint32_t round_trip_ms() const override { return round_trip_ms_; }
    uint32_t round_trip_spread_ms() const override { return 0; }
    void close() override
    {
        // The browser sends what it holds before it closes.
        if (socket_ > 0 && state_ == LinkState::OPEN) {
            emscripten_websocket_close(socket_, CLOSE_NORMAL, "");
        }
        state_ = LinkState::LEFT;
    }

    // Waits up to wait_ms for the socket to open or to fail.
    void wait_open(uint32_t wait_ms)
    {
        if (!open_ && state_ == LinkState::OPEN) {
            link_wait(static_cast<double>(wait_ms));
        }
    }

private:
    static WebSocketLink* link_of(const EMSCRIPTEN_WEBSOCKET_T socket)
    {
        const auto found = links().find(socket);
        return found == links().end() ? nullptr : found->second;
    }
    static EM_BOOL opened(int, const EmscriptenWebSocketOpenEvent* event, void*)
    {
        if (WebSocketLink* link = link_of(event->socket)) {
            link->open_ = true;
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - link->asked_at_);
            link->round_trip_ms_ = static_cast<uint32_t>(took.count() / 2);
        }
        link_wake();
        return EM_TRUE;
    }
    static EM_BOOL arrived(int, const EmscriptenWebSocketMessageEvent* event, void*)
    {
        WebSocketLink* link = link_of(event->socket);
        if (link == nullptr || link->state_ != LinkState::OPEN) {
            return EM_TRUE;
        }
        // The relay speaks in binary messages of bounded size only; anything else ends the link.
        if (event->isText || event->numBytes == 0 || event->numBytes > MAX_MESSAGE_BYTES ||
            link->waiting_bytes_ + event->numBytes > MAX_WAITING_BYTES) {
            emscripten_websocket_close(event->socket, CLOSE_NORMAL, "");
            link->state_ = LinkState::LEFT;
        } else {
            link->waiting_.emplace_back(event->data, event->data + event->numBytes);
            link->waiting_bytes_ += event->numBytes;
        }
        link_wake();
        return EM_TRUE;
    }
    static EM_BOOL closed(int, const EmscriptenWebSocketCloseEvent* event, void*)
    {
        if (WebSocketLink* link = link_of(event->socket)) {
            link->state_ = LinkState::LEFT;
        }
        link_wake();
        return EM_TRUE;
    }

    EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
    Clock::time_point asked_at_;
    bool open_ = false;
    LinkState state_ = LinkState::OPEN;
    uint32_t round_trip_ms_ = 0;
    std::deque<std::vector<uint8_t>> waiting_;
    size_t waiting_bytes_ = 0;
};

std::string server_url(const std::string& name, uint16_t port)
{
    const bool literal_v6 = name.find(':') != std::string::npos;
    return std::string(page_is_secure() ? "wss://" : "ws://") + (literal_v6 ? "[" + name + "]" : name) + ":" +
           std::to_string(port) + "/";
}

}  // namespace

std::unique_ptr<Transport> connect_to_server(const std::string& name, uint16_t port, uint32_t timeout_ms,
                                             const KeepWaiting& keep_waiting, std::string& error)
{
    auto link = std::make_unique<WebSocketLink>(server_url(name, port));
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!link->open()) {
        link->wait_open(LINK_WAIT_MS);
        if (link->open()) {
            break;
        }
        if (link->state() != LinkState::OPEN || Clock::now() >= deadline) {
            error = "no answer from the server";
            return nullptr;
        }
        if (!keep_waiting()) {
            error = LINK_STOPPED;
            return nullptr;
        }
    }
    return link;
}

std::unique_ptr<Transport> wait_for_guest(uint16_t, const std::string&, const KeepWaiting&, std::string& error)
{
    error = "a page cannot be reached directly: play online";
    return nullptr;
}

std::unique_ptr<Transport> connect_to_host(const std::string&, uint16_t, uint32_t, const KeepWaiting&,
                                           std::string& error)
{
    error = "a page reaches no other machine directly: play online";
    return nullptr;
}

void pause_before_retry(uint32_t ms) { link_wait(static_cast<double>(ms)); }

std::string own_addresses() { return {}; }
