// What a page's connection may carry to the relay server: the input follows a WebSocket handshake
// for the relay's protocol on one end of a socket pair whose other end the server's listener takes
// as a page's connection, in its own event loop beside ENet's socket. libwebsockets reads the
// frames, the listener puts the messages together within their bound, the relay reads them; the
// connection ends, and nothing worse happens to the server.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "server/event_loop.h"
#include "server/relay_server.h"
#include "server/websocket_listener.h"

namespace {

struct Server {
    Server()
    {
        ServerOptions options;
        options.port = 0;
        options.max_clients = 8;
        std::string error;
        websocket = WebSocketListener::open(options, relay, loop, error);
        if (websocket == nullptr) {
            std::abort();
        }
    }
    RelayServer relay;
    EventLoop loop;
    std::unique_ptr<WebSocketListener> websocket;
};

// Whatever the server sends back is read and passed over, so that it never waits on a full socket.
void drain(int fd)
{
    char buffer[65536];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Server server;
    if (size > 65536) {
        return 0;
    }
    int pair[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0) {
        std::abort();
    }
    if (!server.websocket->adopt(pair[0])) {
        std::abort();
    }
    const std::string handshake = "GET / HTTP/1.1\r\nHost: relay\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                                  "Sec-WebSocket-Protocol: pairfall-relay\r\n\r\n";
    // The first byte says whether the input comes after the handshake or instead of it.
    if (size > 0 && (data[0] & 1) == 0) {
        (void)!write(pair[1], handshake.data(), handshake.size());
        ++data;
        --size;
    }
    for (int round = 0; round < 3; ++round) {
        server.loop.serve_ready();
        drain(pair[1]);
    }
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = write(pair[1], data + sent, size - sent);
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
        server.loop.serve_ready();
        drain(pair[1]);
    }
    for (int round = 0; round < 3; ++round) {
        server.loop.serve_ready();
        drain(pair[1]);
    }
    close(pair[1]);
    for (int round = 0; round < 3; ++round) {
        server.loop.serve_ready();
    }
    if (server.relay.clients() > 8) {
        std::abort();
    }
    return 0;
}
