#pragma once
#include <csignal>
#include <memory>
#include <string>

#include "server/enet_listener.h"
#include "server/relay_server.h"
#include "server/server_options.h"

struct lws_context;

// The relay's door for the page: WebSocket over TCP (with TLS when given a certificate and its
// key), one binary message a relay message, on the same port number as ENet's UDP. Its event loop
// is the server's: ENet's sockets wait in it beside the WebSocket connections, so that one thread
// serves both kinds of player and the relay needs no lock.
class WebSocketListener {
public:
    ~WebSocketListener();

    // Listens as the options say; nullptr with the reason in error.
    static std::unique_ptr<WebSocketListener> open(const ServerOptions& options, RelayServer& relay,
                                                   EnetListener& enet, std::string& error);
    // Serves until stopping is set; wake() from a signal handler makes it look at once.
    void run(const volatile std::sig_atomic_t& stopping);
    void wake();
    // For the fuzz target, which opens with port 0 (no port at all): a connected socket taken as a
    // page's connection, and one wait of the loop with what came.
    bool adopt(int socket);
    void service_once();

    struct Loop;

private:
    explicit WebSocketListener(std::unique_ptr<Loop> loop);
    std::unique_ptr<Loop> loop_;
};
