#pragma once
#include <memory>
#include <string>

#include "server/event_loop.h"
#include "server/relay_server.h"
#include "server/server_options.h"

struct lws_context;

// The relay's door for the page: WebSocket over TCP (with TLS when given a certificate and its
// key), one binary message a relay message, on the same port number as ENet's UDP. libwebsockets
// runs in the server's event loop, beside ENet's sockets, so that one thread serves both kinds of
// player and the relay needs no lock.
class WebSocketListener {
public:
    ~WebSocketListener();

    // Listens as the options say; nullptr with the reason in error.
    static std::unique_ptr<WebSocketListener> open(const ServerOptions& options, RelayServer& relay,
                                                   EventLoop& loop, std::string& error);
    // For the fuzz target, which opens with port 0 (no port at all): a connected socket taken as a
    // page's connection.
    bool adopt(int socket);

    struct Loop;

private:
    explicit WebSocketListener(std::unique_ptr<Loop> loop);
    std::unique_ptr<Loop> loop_;
};
