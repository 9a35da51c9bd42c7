// A load generator for pairfall-server: many matches at once, each two players that speak the
// relay's protocol over ENet as the game does (open, join by the code, then one small reliable
// packet a tick each way, as the lockstep sends), without running the game. It reports what the
// server relays and how late, beside what the server's process took of a core and of memory
// while it did. Loopback only, bounded in matches and in time. With WATCHERS, that many watchers
// beside, spread over the first WATCHED matches (all of them unless given), each taking what the
// server streams: the players' relay times then show what the watchers cost them.
//
//   relay_load SERVER_PORT SERVER_PID[,PID...] MATCHES SECONDS [WATCHERS [WATCHED]]
// With several server processes on the port (--share-port), what they took together.
#include <enet/enet.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "game/net/relay_messages.h"

namespace {

using Clock = std::chrono::steady_clock;

// Split over the workers, the most matches come to 1500 each, which is 3000 players on 750 client
// sockets.
constexpr size_t MAX_MATCHES = 6000;
constexpr size_t MAX_WATCHERS = 10'000;
constexpr int MAX_SECONDS = 120;
// Must stay even: a match's two players sit at neighbouring indexes and so fall on the same
// socket. At 4, players 0 to 3, which are matches 0 and 1, share one.
constexpr size_t PEERS_PER_SOCKET = 4;   // players of one client socket, as if behind one router
constexpr int WORKERS = 4;
constexpr double TICKS_PER_SECOND = 18.2065;
// One byte, a 4-byte count, an 8-byte stamp and four bytes left at zero. take() tells a stamped
// packet by this exact size, so the layout written in run() and the offset read there change
// together.
constexpr size_t PAYLOAD = 17;   // a tick's inputs with nothing in them and a stamp, about the lockstep's size

// Steady time, so that a stamp and its arrival can be subtracted. Both ends of a match live in
// this process and read the same clock.
uint64_t now_ns()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// One ENet peer, either a player or a watcher. Its index in Worker::players is kept in the peer's
// data pointer, which is how take() finds it again.
struct Player {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    size_t match = 0;
    bool opener = false;
    bool watcher = false;
    bool connected = false;
    // Set for a player when the relay reports the pair, for a watcher when it confirms the
    // watching. A player sends nothing in the steady stage without it.
    bool paired = false;
    bool gone = false;
    uint32_t sent = 0;
    uint32_t received = 0;
    uint64_t next_send_ns = 0;
};

// What one thread drives by itself. The main thread polls ready during set-up and adds up the
// totals after the join.
struct Worker {
    std::vector<ENetHost*> hosts;
    std::vector<Player> players;   // 2k is the opener of match k, 2k + 1 its guest; then the watchers
    size_t matches = 0;
    std::vector<uint64_t> codes;   // of each match
    uint64_t watched_packets = 0;
    std::vector<uint32_t> latencies_us;
    uint64_t sent = 0, received = 0, gone = 0;
    bool ready = false;
};

// Moved on by the main thread alone. The workers poll it between their waits, so each follows a
// change within one pass of its loop.
std::atomic<int> stage{0};   // 0 setting up, 1 steady, 2 done

// Only queues the packet on channel 0; it leaves when the host is next serviced or flushed. The
// bytes are copied, so a temporary buffer will do.
void send(Player& player, std::span<const uint8_t> packet)
{
    ENetPacket* p = enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(player.peer, 0, p) != 0) {
        // ENet takes the packet over only when the send succeeds; after a failure it is still ours
        // to free.
        enet_packet_destroy(p);
    }
}

// Handles what has come for one host without waiting, and drives the handshake: an opener that
// connects asks for a match, the code that comes back is passed to its guest as a join, and the
// relay then tells the sides they are paired. A watcher asks for its match's code as soon as it
// connects.
void take(Worker& worker, ENetHost* host)
{
    ENetEvent event{};
    while (enet_host_service(host, &event, 0) > 0) {
        Player& player = worker.players[reinterpret_cast<size_t>(event.peer->data)];
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            player.connected = true;
            if (player.opener) {
                send(player, encode_relay(RelayOpen{}));
            }
            if (player.watcher) {
                RelayWatch watch;
                watch.code = worker.codes[player.match];
                watch.delay_s = 0;
                send(player, encode_relay(watch));
            }
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            // Also reached when a connection attempt times out. The player sends no more in the
            // steady stage and counts as gone in the result.
            player.gone = true;
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            const std::optional<RelayMessage> message = decode_relay({event.packet->data, event.packet->dataLength});
            if (message && std::holds_alternative<RelayWatched>(*message)) {
                ++worker.watched_packets;
            } else if (message && std::holds_alternative<RelayWatching>(*message)) {
                player.paired = true;
            } else if (message && std::holds_alternative<RelayData>(*message)) {
                const auto& data = std::get<RelayData>(*message).packet;
                uint64_t stamp = 0;
                if (data.size() == PAYLOAD) {
                    // Copied rather than cast, since offset 5 is not aligned for a 64-bit value.
                    std::memcpy(&stamp, data.data() + 5, sizeof stamp);
                    // Bounds the memory. A worker with 3000 players takes about 54,600 packets a
                    // second and reaches the bound after some 37 seconds; later packets still
                    // count as received but add no relay time.
                    if (worker.latencies_us.size() < 2'000'000) {
                        worker.latencies_us.push_back(static_cast<uint32_t>((now_ns() - stamp) / 1000));
                    }
                }
                ++player.received;
            } else if (message && std::holds_alternative<RelayOpened>(*message)) {
                // Openers have the even indexes, so the next index is the guest of the same match.
                Player& guest = worker.players[reinterpret_cast<size_t>(event.peer->data) + 1];
                RelayJoin join;
                join.code = std::get<RelayOpened>(*message).code;
                // Kept for the watchers, who connect later and ask by this code.
                worker.codes[player.match] = join.code;
                if (guest.connected) {
                    send(guest, encode_relay(join));
                }
            } else if (message && std::holds_alternative<RelayPaired>(*message)) {
                player.paired = true;
            } else if (message && std::holds_alternative<RelayPing>(*message)) {
                send(player, encode_relay(RelayPong{std::get<RelayPing>(*message).stamp}));
            }
            enet_packet_destroy(event.packet);
        }
    }
}

// Sleeps until one of the worker's sockets has data or wait_ms has passed, then services every
// host, not just the readable ones: ENet does its resends, pings and timeouts only while it is
// serviced. A packet queued just before the call goes out after the poll, so wait_ms also bounds
// how long it lies there.
void wait_and_take(Worker& worker, int wait_ms)
{
    std::vector<pollfd> waits;
    for (ENetHost* host : worker.hosts) {
        waits.push_back({host->socket, POLLIN, 0});
    }
    poll(waits.data(), waits.size(), wait_ms);
    for (ENetHost* host : worker.hosts) {
        take(worker, host);
    }
    for (ENetHost* host : worker.hosts) {
        enet_host_flush(host);
    }
}

// The whole life of one worker thread: connect guests, then openers, wait for the pairs, add the
// watchers, report ready, play while the stage is 1, then total up and close. Each wait of the
// set-up has a deadline, so a silent server delays the run but does not hang it.
void run(Worker& worker, uint16_t port, size_t matches, size_t watchers, size_t watched)
{
    ENetAddress server{};
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = port;
    worker.matches = matches;
    worker.codes.resize(matches);
    worker.players.resize(2 * matches);
    for (size_t i = 0; i < worker.players.size(); ++i) {
        if (i % PEERS_PER_SOCKET == 0) {
            worker.hosts.push_back(enet_host_create(nullptr, PEERS_PER_SOCKET, 2, 0, 0));
        }
        Player& player = worker.players[i];
        player.host = worker.hosts.back();
        player.match = i / 2;
        player.opener = i % 2 == 0;
    }
    // The guests connect first, so that each is there when its opener's code comes.
    for (size_t pass = 0; pass < 2; ++pass) {
        // Pass 0 takes the odd indexes, the guests; pass 1 the even ones, the openers.
        for (size_t i = pass == 0 ? 1 : 0; i < worker.players.size(); i += 2) {
            Player& player = worker.players[i];
            player.peer = enet_host_connect(player.host, &server, 2, 0);
            // Set before the host is next serviced, since take() reads it at every event. An index
            // stays good when the watchers are appended and the vector moves its elements; a
            // pointer would not.
            player.peer->data = reinterpret_cast<void*>(i);
            // The 0 keeps ENet's default retry limit; a peer that stops acknowledging is dropped
            // after 3 to 5 seconds.
            enet_peer_timeout(player.peer, 0, 3000, 5000);
            if (i % 200 == 0) {
                wait_and_take(worker, 1);
            }
        }
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline &&
               std::any_of(worker.players.begin(), worker.players.end(),
                           [pass](const Player& p) { return !p.connected && (pass == 1 || !p.opener); })) {
            wait_and_take(worker, 5);
        }
    }
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline &&
           std::any_of(worker.players.begin(), worker.players.end(), [](const Player& p) { return !p.paired; })) {
        wait_and_take(worker, 5);
    }
    // The watchers, once every match has its code: each connects and asks for his match.
    for (size_t j = 0; j < watchers && matches > 0; ++j) {
        // Watchers start on a new socket, so they share none with the players.
        if (j % PEERS_PER_SOCKET == 0) {
            worker.hosts.push_back(enet_host_create(nullptr, PEERS_PER_SOCKET, 2, 0, 0));
        }
        Player& watcher = worker.players.emplace_back();
        watcher.host = worker.hosts.back();
        watcher.watcher = true;
        // With 3 watched of 10 matches, watchers 0 to 4 take matches 0, 1, 2, 0, 1. The lower
        // bound of 1 keeps the remainder defined when watched is 0.
        watcher.match = j % std::max<size_t>(1, std::min(watched, matches));
        watcher.peer = enet_host_connect(watcher.host, &server, 2, 0);
        watcher.peer->data = reinterpret_cast<void*>(worker.players.size() - 1);
        enet_peer_timeout(watcher.peer, 0, 3000, 5000);
        // Lets the connection requests out in groups of 200 instead of in one burst at the end.
        if (j % 200 == 0) {
            wait_and_take(worker, 1);
        }
    }
    const auto watch_deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < watch_deadline &&
           std::any_of(worker.players.begin(), worker.players.end(), [](const Player& p) { return !p.paired; })) {
        wait_and_take(worker, 5);
    }
    worker.ready = true;
    // Keeps servicing while the other workers finish: without it pings go unanswered and
    // connections time out.
    while (stage == 0) {
        wait_and_take(worker, 5);
    }
    // The steady match: each player sends one packet a tick, the players spread over the tick.
    const uint64_t tick_ns = static_cast<uint64_t>(1e9 / TICKS_PER_SECOND);
    const uint64_t start = now_ns();
    for (size_t i = 0; i < worker.players.size(); ++i) {
        // With four entries and a tick of about 54.9 ms the first sends fall at 0, 13.7, 27.5 and
        // 41.2 ms. Watchers take up a place in the spread too, though they do not send.
        worker.players[i].next_send_ns = start + tick_ns * i / worker.players.size();
    }
    std::vector<uint8_t> payload(PAYLOAD, 0);
    payload[0] = 4;
    while (stage == 1) {
        // Read once for the pass, so the players due in it share one stamp, and the time spent
        // queueing counts in the relay time.
        const uint64_t now = now_ns();
        for (Player& player : worker.players) {
            if (player.paired && !player.watcher && !player.gone && now >= player.next_send_ns) {
                std::memcpy(payload.data() + 1, &player.sent, sizeof player.sent);
                std::memcpy(payload.data() + 5, &now, sizeof now);
                send(player, encode_relay_data(payload));
                ++player.sent;
                // Counted from the planned time, not from now, so a late pass does not lower the
                // rate: a player who is behind sends one packet a pass until he has caught up.
                player.next_send_ns += tick_ns;
            }
        }
        wait_and_take(worker, 1);
    }
    // Packets still under way when the stage ends are in sent but not in received, so the two may
    // differ a little on a sound run.
    for (const Player& player : worker.players) {
        worker.sent += player.sent;
        worker.received += player.received;
        // One for each entry, watchers included, even if it both never paired and was dropped.
        worker.gone += player.gone || !player.paired;
    }
    for (Player& player : worker.players) {
        // Tells the server at once and waits for no answer. It has to come before the hosts are
        // destroyed, because the peers live inside them.
        enet_peer_disconnect_now(player.peer, 1);
    }
    for (ENetHost* host : worker.hosts) {
        enet_host_flush(host);
        enet_host_destroy(host);
    }
}

struct Usage {
    double cpu_s = 0;
    double rss_mb = 0;
};

// Processor time and resident memory of a process since its start, from Linux's /proc. If the
// process cannot be read, both stay 0.
Usage usage_of(int pid)
{
    Usage usage;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program's name stands in brackets and may itself hold spaces or brackets, so the fields
    // are counted from the last one.
    const size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::vector<std::string> fields;
        size_t at = close + 2;
        while (at < text.size()) {
            const size_t space = text.find(' ', at);
            fields.push_back(text.substr(at, space - at));
            at = space == std::string::npos ? text.size() : space + 1;
        }
        if (fields.size() > 13) {
            // fields[0] is the third field of the line, the state, so 11 and 12 are the user and
            // system time, in clock ticks. At 100 ticks a second, 250 and 50 make 3.0 s.
            usage.cpu_s = (std::stod(fields[11]) + std::stod(fields[12])) / double(sysconf(_SC_CLK_TCK));
        }
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // The value is in kB, and stod stops before the unit: 20480 kB gives 20 MB.
            usage.rss_mb = std::stod(line.substr(6)) / 1024.0;
        }
    }
    return usage;
}

// What the server's processes took together, of a list "PID[,PID...]".
Usage usage_of(const std::vector<int>& pids)
{
    Usage total;
    for (const int pid : pids) {
        const Usage one = usage_of(pid);
        total.cpu_s += one.cpu_s;
        // Resident memory includes shared pages, so pages the servers have in common count once
        // for each of them.
        total.rss_mb += one.rss_mb;
    }
    return total;
}

// "12,34" gives 12 and 34. Anything but a comma after a number ends the list, and text that is no
// number gives 0.
std::vector<int> pids_of(const char* list)
{
    std::vector<int> pids;
    for (const char* at = list; *at != 0 && pids.size() < 64;) {
        char* end = nullptr;
        pids.push_back(static_cast<int>(std::strtol(at, &end, 10)));
        at = *end == ',' ? end + 1 : end + std::strlen(end);
    }
    return pids;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: relay_load SERVER_PORT SERVER_PID[,PID...] MATCHES SECONDS [WATCHERS [WATCHED]]\n");
        return 2;
    }
    const size_t watchers = argc > 5 ? std::min<size_t>(std::strtoul(argv[5], nullptr, 10), MAX_WATCHERS) : 0;
    const auto port = static_cast<uint16_t>(std::atoi(argv[1]));
    const std::vector<int> pid = pids_of(argv[2]);
    const size_t matches = std::min<size_t>(std::strtoul(argv[3], nullptr, 10), MAX_MATCHES);
    const int seconds = std::clamp(std::atoi(argv[4]), 1, MAX_SECONDS);
    if (enet_initialize() != 0) {
        return 1;
    }
    // By default each worker may watch 1500 matches, at least as many as it can have, and run()
    // lowers that to its own number.
    const size_t watched = argc > 6 ? std::strtoul(argv[6], nullptr, 10) : MAX_MATCHES;
    // Taken before the first connection, as the base for the memory of a match.
    const Usage idle = usage_of(pid);
    std::vector<Worker> workers(WORKERS);
    std::vector<std::thread> threads;
    for (int w = 0; w < WORKERS; ++w) {
        // The remainder goes to the first workers: 10 matches are shared out as 3, 3, 2, 2.
        const size_t share = matches / WORKERS + (size_t(w) < matches % WORKERS ? 1 : 0);
        // Fewer matches watched than workers: all the watchers in the first, so that so many
        // watch exactly so many matches.
        const bool few = watched < WORKERS;
        const size_t watchers_share =
            few ? (w == 0 ? watchers : 0) : watchers / WORKERS + (size_t(w) < watchers % WORKERS ? 1 : 0);
        const size_t watched_share = few ? watched : watched / WORKERS;
        // The loop's values are captured by copy, as they change or end before the thread does.
        // The workers vector already has its full size, so the references into it hold.
        threads.emplace_back([&workers, w, port, share, watchers_share, watched_share] {
            run(workers[size_t(w)], port, share, watchers_share, watched_share);
        });
    }
    const auto ready_deadline = Clock::now() + std::chrono::seconds(70);
    while (Clock::now() < ready_deadline &&
           !std::all_of(workers.begin(), workers.end(), [](const Worker& w) { return w.ready; })) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A second for the pairing's own traffic to settle, then the measured steady play.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    stage = 1;
    // Both readings of the processor time fall inside the steady stage, which leaves set-up and
    // closing out of the share.
    const Usage before = usage_of(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const Usage after = usage_of(pid);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    stage = 2;
    for (std::thread& thread : threads) {
        thread.join();
    }
    uint64_t sent = 0, received = 0, gone = 0, watched_packets = 0;
    std::vector<uint32_t> latencies;
    for (const Worker& worker : workers) {
        watched_packets += worker.watched_packets;
        sent += worker.sent;
        received += worker.received;
        gone += worker.gone;
        latencies.insert(latencies.end(), worker.latencies_us.begin(), worker.latencies_us.end());
    }
    std::sort(latencies.begin(), latencies.end());
    // Of 1000 sorted times, 0.5 picks index 500 and 0.99 index 990; 1.0 would be index 1000 and is
    // held to 999, the largest. Microseconds become milliseconds.
    const auto at = [&latencies](double share) {
        return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, size_t(share * latencies.size()))] / 1000.0;
    };
    const std::string servers = pid.size() > 1 ? std::to_string(pid.size()) + " servers together" : "server";
    // The share is processor time over wall time, so 3 s used in 10 s is 30%, and several busy
    // cores can pass 100%. The memory a match includes what the watchers cost.
    std::printf("%zu matches, %d s: %s %.1f%% of a core, %.1f MB (%.1f MB at rest, %.1f KB a match); "
                "%.0f packets relayed a second; relay time p50 %.2f ms, p99 %.2f ms, max %.1f ms; "
                "%llu sent, %llu arrived, %llu players not paired or dropped\n",
                matches, seconds, servers.c_str(), 100.0 * (after.cpu_s - before.cpu_s) / elapsed, after.rss_mb, idle.rss_mb,
                matches == 0 ? 0.0 : 1024.0 * (after.rss_mb - idle.rss_mb) / double(matches),
                double(received) / elapsed, at(0.5), at(0.99), at(1.0), static_cast<unsigned long long>(sent),
                static_cast<unsigned long long>(received), static_cast<unsigned long long>(gone));
    if (watchers > 0) {
        std::printf("  %zu watchers of %zu matches: %.0f packets watched a second\n", watchers, std::min(watched, matches),
                    double(watched_packets) / elapsed);
    }
    enet_deinitialize();
    // A single player or watcher lost or never paired makes the run fail for a calling script.
    return gone == 0 ? 0 : 1;
}
