// The floor under the relay server's capacity on this machine: what the system's calls alone cost
// for the datagrams that ENet makes of relayed matches, without ENet and without the relay. A
// server process of 24 UDP sockets on one port of 127.0.0.1 (SO_REUSEPORT, as pairfall-server's
// hosts), waiting in epoll, answers each packet as ENet answers a reliable packet relayed: an
// acknowledgement to its sender and the packet to the other player of the match, one datagram a
// call, reading one a call until the socket is empty; the players acknowledge each packet they get.
// The players send one packet a tick each, as the load generator's (bench/relay_load.cpp). Prints
// the server's share of a core while the matches play. Loopback only, bounded in count and time.
// With "batched", the server reads and sends up to 64 datagrams a call (recvmmsg, sendmmsg), as
// ENet cannot: what batching would save.
//
//   udp_floor MATCHES SECONDS [batched]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t MAX_MATCHES = 6000;
constexpr int MAX_SECONDS = 60;
constexpr int SERVER_SOCKETS = 24;
constexpr int WORKERS = 4;
constexpr double TICKS_PER_SECOND = 18.2065;
// ENet's datagram of one reliable packet of the load generator's 17 bytes, and of one
// acknowledgement, about.
constexpr size_t DATA_BYTES = 4 + 12 + 17;
constexpr size_t ACK_BYTES = 4 + 8;
constexpr uint8_t DATA = 'D', ACK = 'A';

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

constexpr unsigned BATCH = 64;

// Reads a batch, then sends each packet's acknowledgement and the packet on in one more call.
void serve_batched(int s)
{
    static uint8_t buffers[BATCH][2048];
    static sockaddr_in from[BATCH], to[BATCH];
    static uint8_t ack[ACK_BYTES] = {ACK};
    mmsghdr in[BATCH] = {}, out[2 * BATCH] = {};
    iovec in_io[BATCH], out_io[2 * BATCH];
    for (;;) {
        for (unsigned i = 0; i < BATCH; ++i) {
            in_io[i] = {buffers[i], sizeof buffers[i]};
            in[i].msg_hdr = {};
            in[i].msg_hdr.msg_name = &from[i];
            in[i].msg_hdr.msg_namelen = sizeof from[i];
            in[i].msg_hdr.msg_iov = &in_io[i];
            in[i].msg_hdr.msg_iovlen = 1;
        }
        const int got = recvmmsg(s, in, BATCH, 0, nullptr);
        if (got <= 0) {
            return;
        }
        unsigned sends = 0;
        for (int i = 0; i < got; ++i) {
            if (buffers[i][0] != DATA || in[i].msg_len != DATA_BYTES) {
                continue;
            }
            to[i] = from[i];
            std::memcpy(&to[i].sin_port, buffers[i] + 1, sizeof(uint16_t));
            out_io[sends] = {ack, sizeof ack};
            out[sends].msg_hdr = {};
            out[sends].msg_hdr.msg_name = &from[i];
            out[sends].msg_hdr.msg_namelen = sizeof from[i];
            out[sends].msg_hdr.msg_iov = &out_io[sends];
            out[sends].msg_hdr.msg_iovlen = 1;
            ++sends;
            out_io[sends] = {buffers[i], DATA_BYTES};
            out[sends].msg_hdr = {};
            out[sends].msg_hdr.msg_name = &to[i];
            out[sends].msg_hdr.msg_namelen = sizeof to[i];
            out[sends].msg_hdr.msg_iov = &out_io[sends];
            out[sends].msg_hdr.msg_iovlen = 1;
            ++sends;
        }
        if (sends > 0) {
            sendmmsg(s, out, sends, 0);
        }
    }
}

[[noreturn]] void serve(uint16_t port, bool batched)
{
    const int poll = epoll_create1(0);
    for (int i = 0; i < SERVER_SOCKETS; ++i) {
        const int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        const int on = 1;
        const sockaddr_in address = loopback(port);
        if (setsockopt(s, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
            bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            std::perror("udp_floor: server socket");
            _exit(1);
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = s;
        epoll_ctl(poll, EPOLL_CTL_ADD, s, &event);
    }
    uint8_t buffer[2048];
    uint8_t ack[ACK_BYTES] = {ACK};
    epoll_event ready[SERVER_SOCKETS];
    for (;;) {
        const int count = epoll_wait(poll, ready, SERVER_SOCKETS, 1000);
        for (int i = 0; i < count; ++i) {
            const int s = ready[i].data.fd;
            if (batched) {
                serve_batched(s);
                continue;
            }
            for (;;) {
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t got = recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (got <= 0) {
                    break;
                }
                if (buffer[0] == DATA && size_t(got) == DATA_BYTES) {
                    // The packet names its player's partner by the partner's port.
                    uint16_t partner = 0;
                    std::memcpy(&partner, buffer + 1, sizeof partner);
                    sendto(s, ack, sizeof ack, 0, reinterpret_cast<const sockaddr*>(&from), length);
                    sockaddr_in to = from;
                    to.sin_port = partner;
                    sendto(s, buffer, size_t(got), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
                }
            }
        }
    }
}

std::atomic<int> stage{0};   // 0 setting up, 1 playing, 2 done

struct Worker {
    uint64_t sent = 0, received = 0;
};

void play(Worker& worker, uint16_t port, size_t matches)
{
    const int poll = epoll_create1(0);
    // Each player a socket of his own, the two of a match side by side.
    std::vector<int> sockets;
    std::vector<uint16_t> ports;
    for (size_t i = 0; i < 2 * matches; ++i) {
        const int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        sockets.push_back(s);
        ports.push_back(address.sin_port);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = i;
        epoll_ctl(poll, EPOLL_CTL_ADD, s, &event);
    }
    const sockaddr_in server = loopback(port);
    const uint64_t tick_ns = static_cast<uint64_t>(1e9 / TICKS_PER_SECOND);
    while (stage == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto start = Clock::now();
    std::vector<uint64_t> next_ns(sockets.size());
    for (size_t i = 0; i < sockets.size(); ++i) {
        next_ns[i] = tick_ns * (i / 2) / std::max<size_t>(1, matches);
    }
    uint8_t packet[DATA_BYTES] = {DATA};
    uint8_t ack[ACK_BYTES] = {ACK};
    uint8_t buffer[2048];
    std::vector<epoll_event> ready(256);
    while (stage == 1) {
        const auto now_ns = static_cast<uint64_t>(std::chrono::nanoseconds(Clock::now() - start).count());
        for (size_t i = 0; i < sockets.size(); ++i) {
            if (now_ns >= next_ns[i]) {
                std::memcpy(packet + 1, &ports[i ^ 1], sizeof(uint16_t));
                sendto(sockets[i], packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
                ++worker.sent;
                next_ns[i] += tick_ns;
            }
        }
        const int count = epoll_wait(poll, ready.data(), int(ready.size()), 1);
        for (int k = 0; k < count; ++k) {
            const int s = sockets[ready[size_t(k)].data.u64];
            ssize_t got = 0;
            while ((got = recv(s, buffer, sizeof buffer, 0)) > 0) {
                if (buffer[0] == DATA) {
                    ++worker.received;
                    sendto(s, ack, sizeof ack, 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
                }
            }
        }
    }
    for (const int s : sockets) {
        close(s);
    }
    close(poll);
}

double cpu_s_of(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    unsigned long utime = 0, stime = 0;
    std::sscanf(text.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "batched") == 0)) {
        std::fprintf(stderr, "usage: udp_floor MATCHES SECONDS [batched]\n");
        return 2;
    }
    const size_t matches = std::min<size_t>(std::strtoul(argv[1], nullptr, 10), MAX_MATCHES);
    const int seconds = std::clamp(std::atoi(argv[2]), 1, MAX_SECONDS);
    const auto port = static_cast<uint16_t>(20000 + getpid() % 20000);
    const pid_t server = fork();
    if (server == 0) {
        serve(port, argc == 4);
    }
    std::vector<Worker> workers(WORKERS);
    std::vector<std::thread> threads;
    for (int w = 0; w < WORKERS; ++w) {
        const size_t share = matches / WORKERS + (size_t(w) < matches % WORKERS ? 1 : 0);
        threads.emplace_back([&workers, w, port, share] { play(workers[size_t(w)], port, share); });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    stage = 1;
    // A second for the play to settle, then the measured seconds.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double before = cpu_s_of(server);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double after = cpu_s_of(server);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    stage = 2;
    for (std::thread& thread : threads) {
        thread.join();
    }
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    uint64_t sent = 0, received = 0;
    for (const Worker& worker : workers) {
        sent += worker.sent;
        received += worker.received;
    }
    // The packets count from the start of the play, a second before the measured ones.
    std::printf("%zu matches, %d s: the bare datagrams' server%s %.1f%% of a core; %.0f packets relayed a second "
                "(%llu sent, %llu arrived)\n",
                matches, seconds, argc == 4 ? ", batched," : "", 100.0 * (after - before) / elapsed,
                double(received) / (elapsed + 1.0),
                static_cast<unsigned long long>(sent), static_cast<unsigned long long>(received));
    return 0;
}
