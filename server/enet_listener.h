#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/relay_server.h"

struct _ENetHost;

// The relay's door for the window: ENet over UDP on one port. ENet numbers a host's peers in 12
// bits, so one host holds at most 4095; the listener opens as many hosts as its clients need on the
// same port (SO_REUSEPORT), and the kernel keeps each player's datagrams on one of them.
class EnetListener {
public:
    ~EnetListener();

    // Listens on bind_address (every address where empty) and port for up to max_clients players;
    // nullptr with the reason in error.
    static std::unique_ptr<EnetListener> open(const std::string& bind_address, uint16_t port, size_t max_clients,
                                              RelayServer& relay, std::string& error);

    // The sockets to wait on.
    std::vector<int> sockets() const;
    // Takes what has come on every host, then sends what the relay queued; also the hosts' own
    // business (resends, time-outs, pings), which wants a call every few milliseconds.
    void service(uint64_t now_ms);
    // The same for the one host of a socket that has something to read: each look at a host
    // walks all its peers, so the others are left alone.
    void service_socket(int socket, uint64_t now_ms);

    struct PeerLink;

private:
    EnetListener(RelayServer& relay) : relay_(relay) {}
    void take_events(_ENetHost* host, uint64_t now_ms);
    void flush_sent();

    RelayServer& relay_;
    std::vector<_ENetHost*> hosts_;
    // Hosts with something queued by the relay since they were last flushed, one flag a host.
    std::unique_ptr<char[]> sent_;
};
