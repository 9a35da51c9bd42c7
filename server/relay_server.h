#pragma once
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/net/relay_messages.h"
#include "server/code_directory.h"
#include "server/match_record.h"
#include "server/token_bucket.h"

// One player's connection as its listener keeps it, over ENet or a WebSocket. The relay asks it
// to send and to close; the listener tells the relay what arrives and when it is gone.
class RelayLink {
public:
    virtual ~RelayLink() = default;
    // Queues a packet; unreliable only where the link has such a thing (ENet), else it is reliable.
    virtual void send(std::span<const uint8_t> packet, bool reliable) = 0;
    // Closes after what is queued has gone, as far as the other end still reads. The relay says
    // nothing more to the link and forgets it; the listener frees it once it is closed.
    virtual void close() = 0;
    // What waits to go out to a player that has not taken it yet.
    virtual size_t queued_bytes() const = 0;
    // The link's own measure of its round trip, where it has one (ENet); the relay pings the others.
    virtual std::optional<uint32_t> round_trip_ms() const = 0;
    virtual uint32_t round_trip_spread_ms() const = 0;
};

// Where the relay hands what a rated match says (server/rated): a player's report of his match's
// end, with the match's record as the relay kept it, and the players that left. It answers each
// later, through RelayServer::send_rated, when the relay looks (every tick).
class RelayServer;
class RatedReports {
public:
    virtual ~RatedReports() = default;
    virtual void reported(uint64_t player, uint64_t other, uint8_t side, const std::string& address,
                          const MatchRecord& record, std::span<const uint8_t> packet, uint64_t now_ms) = 0;
    virtual void gone(uint64_t player) = 0;
    virtual void look(RelayServer& relay, uint64_t now_ms) = 0;
};

// Every bound the relay keeps. The defaults are the server's; the tests shorten the times.
struct RelayLimits {
    size_t max_clients = 12000;
    size_t max_clients_per_address = 32;
    // A connection must open or join a match this soon.
    uint64_t greeting_ms = 10'000;
    // An opened match waits this long for the other player; its code is then gone.
    uint64_t unjoined_ms = 10 * 60 * 1000;
    // A player from whom nothing came for this long is pinged, and dropped after silence_ms.
    uint64_t ping_after_ms = 2000;
    uint64_t silence_ms = 10'000;
    // Wrong codes from one address: a burst, then one every few seconds.
    uint64_t wrong_code_burst = 5;
    uint64_t wrong_codes_per_minute = 10;
    // What one player may send: messages and bytes, as a burst and as a steady rate. The start of
    // a match carries a level file and a rating file of up to a megabyte each.
    uint64_t message_burst = 400;
    uint64_t messages_per_second = 120;
    uint64_t byte_burst = 2 * (MAX_RELAYED_BYTES + 1) + 65536;
    uint64_t bytes_per_second = 64 * 1024;
    // A player that lets more than this wait for him is a slow reader, dropped.
    size_t max_queued_bytes = 3 * 1024 * 1024;
    // How often each side is told of the other's round trip.
    uint64_t peer_link_every_ms = 1000;
    // Watchers: the least delay behind the players that the server grants (a watcher may ask for
    // more), how many may watch one match, how long an ended match may still be watched to its end
    // (after its delay), and how much is handed to a watcher's link before he has taken it. A
    // watcher who takes nothing for silence_ms is dropped.
    uint64_t min_watch_delay_ms = 2000;
    size_t max_watchers_per_match = 10'000;
    uint64_t watchable_after_end_ms = 60'000;
    size_t watch_window_bytes = 256 * 1024;
    // The players are told how many watch at most this often.
    uint64_t watchers_news_ms = 1000;
    // What one match keeps for its watchers.
    size_t max_record_bytes = MAX_MATCH_RECORD_BYTES;
};

// The relay: hands out invite codes, pairs an opener with the player who brings its code, and
// from then on carries each side's DATA to the other as it came. It knows the match only as opaque
// packets. Everything a player sends is checked; a player that breaks a bound is dropped alone
// (and his match with him, whose other side is told). Times are milliseconds of a steady clock.
//
// It also keeps each match's record (match_record.h), so that watchers may follow the match by its
// code from any moment: each is sent the whole record from the start, what is older than his delay
// at once and the rest as it gets that old, and never reaches the players. A match with watchers
// stays after its players have gone until its watchers have all of it.
class RelayServer {
public:
    using ClientId = uint64_t;

    explicit RelayServer(const RelayLimits& limits = {});

    // A new connection from address (without its port); nothing when the server is full or the
    // address has too many, the link then closed by the caller.
    std::optional<ClientId> connected(RelayLink& link, const std::string& address, uint64_t now_ms);
    void received(ClientId id, std::span<const uint8_t> packet, bool reliable, uint64_t now_ms);
    // The listener saw the client break its protocol (a text frame, a message past its bound):
    // told so and dropped.
    void misbehaved(ClientId id) { refuse(id, RelayRefusal::BAD_MESSAGE); }
    // The link is gone (it closed, or stopped answering); for a client the relay already dropped,
    // nothing.
    void disconnected(ClientId id, bool timed_out);
    // Time-outs, expiries, pings and the round trips passed on; call it every few hundred ms.
    void tick(uint64_t now_ms);
    // Streams to one in WATCH_SLICES of the watchers, in turn: called every 10 ms, it serves each
    // watcher every 100 ms, and no look at them all at once holds the players' packets up.
    void serve_watchers(uint64_t now_ms);
    static constexpr uint64_t WATCH_SLICES = 10;

    size_t clients() const { return clients_.size(); }
    size_t waiting_matches() const { return waiting_.size(); }
    size_t paired_matches() const { return paired_ / 2; }
    size_t watchers() const { return watchers_; }
    // Matches kept: waiting, played, or ended and still watched.
    size_t kept_matches() const { return matches_.size(); }
    // Rated matches go to reports; without it a report is no message of the relay's.
    void take_rated_reports(RatedReports* reports) { rated_ = reports; }
    // A packet to a player still here; nothing for one who is gone.
    void send_rated(ClientId id, std::span<const uint8_t> packet);
    // A fixed sequence of codes instead of the system's random source, for the tests.
    void use_code_seed(uint64_t seed) { test_codes_.emplace(seed); }
    // Codes shared with other servers (shared_codes.h): each new code claimed there, each code
    // not carried here looked up there and its join or watch sent on with MOVED.
    void share_codes(CodeDirectory* directory) { directory_ = directory; }
    // The directory's own business; called every few milliseconds.
    void serve_directory(uint64_t now_ms)
    {
        if (directory_ != nullptr) {
            directory_->service(now_ms);
        }
    }

private:
    // CLAIMING: an opener whose new code the directory is asked for; LOOKING: a join or a watch
    // of a code not carried here, asked of the directory.
    enum class Stage : uint8_t { GREETING, WAITING, PAIRED, WATCHING, CLAIMING, LOOKING };
    struct Match {
        MatchRecord record;
        ClientId players[2] = {0, 0};
        std::vector<ClientId> watchers;
        bool ended = false;
        uint64_t ended_ms = 0;
        size_t told_watchers = 0;
        uint64_t told_watchers_ms = 0;
    };
    struct Client {
        RelayLink* link = nullptr;
        std::string address;
        Stage stage = Stage::GREETING;
        uint64_t code = 0;
        ClientId other = 0;
        uint64_t connected_ms = 0;
        uint64_t heard_ms = 0;
        uint64_t pinged_ms = 0;
        uint64_t told_link_ms = 0;
        uint32_t told_round_trip_ms = 0;
        uint32_t pinged_round_trip_ms = 0;   // from our pings, for links without a measure of their own
        TokenBucket messages;
        TokenBucket bytes;
        // A player's match and side; a watcher's match, how far he has been sent, and his delay.
        Match* match = nullptr;
        uint8_t side = 0;
        size_t watched = 0;
        uint64_t delay_ms = 0;
        uint64_t stuck_since_ms = 0;   // since when his link has held a whole window, 0 if it has not
        int claims = 0;   // codes drawn for an opener that clashed with other servers'
        bool rated = false;   // an opener who asked for a rated match
    };
    struct Address {
        size_t clients = 0;
        TokenBucket wrong_codes;
    };

    void greet(ClientId id, Client& client, const RelayMessage& message, uint64_t now_ms);
    void pair(ClientId guest_id, Client& guest, ClientId host_id, Client& host);
    void open_match(ClientId id, Client& client, uint64_t code, uint64_t now_ms);
    // The directory's share: a new code claimed, an unknown one looked up.
    void claim_code(ClientId id, Client& client);
    void look_elsewhere(ClientId id, Client& client, uint64_t code);
    void found_elsewhere(ClientId id, uint64_t code, std::optional<RelayAddress> there);
    void erase_match(uint64_t code);
    void watch(ClientId id, Client& client, const RelayWatch& watch, uint64_t now_ms);
    // Sends the watcher what his delay lets him have, as far as his link takes it; the reason his
    // watch ends, if it does.
    std::optional<WatchEnd> stream(Client& watcher, uint64_t now_ms);
    void end_watch(ClientId id, WatchEnd why);
    void tell_watchers(Match& match, uint64_t now_ms);
    // Ended matches whose watchers are all gone are let go.
    void let_go_of_matches();
    void refuse(ClientId id, RelayRefusal reason);
    // Drops a client and closes his link; his match's other side is told how and closed too.
    void drop(ClientId id, PeerGone how);
    void forget(ClientId id);
    void send(Client& client, const RelayMessage& message);
    void tell_peer_link(Client& client, const Client& other, uint64_t now_ms);
    std::optional<uint64_t> new_code();
    Address& address_of(const std::string& address, uint64_t now_ms);

    RelayLimits limits_;
    std::unordered_map<ClientId, Client> clients_;
    std::unordered_map<uint64_t, ClientId> waiting_;   // code -> the opener
    std::unordered_map<uint64_t, Match> matches_;      // code -> the match, waiting, played or watched
    size_t watchers_ = 0;
    uint64_t now_ms_ = 0;   // the latest moment any call gave
    uint64_t next_slice_ = 0;
    std::unordered_map<std::string, Address> addresses_;
    ClientId next_id_ = 1;
    size_t paired_ = 0;
    uint64_t last_sweep_ms_ = 0;
    std::optional<std::mt19937_64> test_codes_;
    CodeDirectory* directory_ = nullptr;
    std::unordered_set<uint64_t> claiming_;   // codes asked of the directory, not yet answered
    RatedReports* rated_ = nullptr;
};
