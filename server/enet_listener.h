#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/event_loop.h"
#include "server/relay_server.h"

struct _ENetHost;

// The relay's door for the window: ENet over UDP on one port. ENet numbers a host's peers in 12
// bits, so one host holds at most 4095; the listener opens as many hosts as its clients need on the
// same port (SO_REUSEPORT), and the kernel keeps each player's datagrams on one of them.
class EnetListener {
public:
    ~EnetListener();

    // Listens on bind_address (every address where empty) and port for up to max_clients players;
    // nullptr with the reason in error. Shared, the port may be served by other processes too.
    static std::unique_ptr<EnetListener> open(const std::string& bind_address, uint16_t port, size_t max_clients,
                                              RelayServer& relay, std::string& error, bool shared = false);

    // Serves the hosts in the loop: a host whose socket has something to read is looked at then,
    // and only it, since each look at a host walks all its peers; one that had no look for a few
    // milliseconds gets one for its own business (resends, time-outs, pings); and what the relay
    // queued in a pass goes out at its end, each host that has something to send flushed once.
    void serve_in(EventLoop& loop);
    // Takes what has come on every host, then sends what the relay queued.
    void service(uint64_t now_ms);

    struct PeerLink;

private:
    EnetListener(RelayServer& relay) : relay_(relay) {}
    void take_events(size_t host, uint64_t now_ms);
    void service_quiet(uint64_t now_ms);
    void flush_sent();

    RelayServer& relay_;
    std::vector<_ENetHost*> hosts_;
    // Hosts with something queued by the relay since they were last flushed, one flag a host.
    std::unique_ptr<char[]> sent_;
    // When each host was last looked at.
    std::vector<uint64_t> serviced_ms_;
};
