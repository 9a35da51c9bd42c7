/*
 * Pairs two players by an invite code, carries their packets across, and streams a delayed record
 * of the match to watchers. A client enters through connected, its first message is settled in
 * greet, and once paired its DATA goes straight through received. Every client leaves through
 * forget, which undoes its share of the maps and counts, while refuse, drop, disconnected and
 * end_watch add what is said and closed around it. After any of these a Client reference may
 * dangle, so callers return and loops collect ids first. Time-outs need tick, and delayed packets
 * need serve_watchers, called regularly.
 */
#include "server/relay_server.h"

#include <algorithm>

#include "game/net/relay_messages.h"
#include "game/options/invite_code.h"

namespace {

// A round trip that moved by less than this is not worth telling.
constexpr uint32_t ROUND_TRIP_NEWS_MS = 4;
// A round trip that has hardly moved is still told again once this long has passed since the last
// telling.
constexpr uint64_t ROUND_TRIP_REPEAT_MS = 5000;
// Forgotten addresses: swept this often.
constexpr uint64_t SWEEP_MS = 10'000;

}  // namespace

RelayServer::RelayServer(const RelayLimits& limits) : limits_(limits) {}

// Finds the address's entry or makes one with a fresh allowance of wrong codes. The reference
// outlives later insertions, since an unordered_map does not move its elements; only the sweep in
// tick erases entries.
RelayServer::Address& RelayServer::address_of(const std::string& address, uint64_t now_ms)
{
    auto found = addresses_.find(address);
    if (found == addresses_.end()) {
        const TokenBucket wrong_codes(limits_.wrong_code_burst, limits_.wrong_codes_per_minute, 60'000, now_ms);
        found = addresses_.emplace(address, Address{0, wrong_codes}).first;
    }
    return found->second;
}

std::optional<RelayServer::ClientId> RelayServer::connected(RelayLink& link, const std::string& address, uint64_t now_ms)
{
    // Kept from running backwards, because forget takes no time of its own and stamps a match's
    // end with this value.
    now_ms_ = std::max(now_ms_, now_ms);
    // Entries outlive their clients until the sweep, so the address map has a bound of its own: 4
    // * 12000 = 48000 with the defaults. At that bound even an address already known is turned
    // away.
    if (clients_.size() >= limits_.max_clients || addresses_.size() >= 4 * limits_.max_clients) {
        return std::nullopt;
    }
    Address& from = address_of(address, now_ms);
    if (from.clients >= limits_.max_clients_per_address) {
        return std::nullopt;
    }
    // Counted only once the client is accepted, so the refusals above leave nothing to undo;
    // forget takes it back.
    ++from.clients;
    // Ids start at 1 and are not handed out again, which lets 0 stand for an empty seat in
    // Match::players and lets a late call with an old id find nothing.
    const ClientId id = next_id_++;
    // The values follow the order of Client's fields, so a field added or moved there must be
    // matched here. The three times start at now, so that a new client is neither silent nor due a
    // ping; the fields after the two buckets keep their defaults.
    Client client{&link,
                  address,
                  Stage::GREETING,
                  0,
                  0,
                  now_ms,
                  now_ms,
                  now_ms,
                  0,
                  0,
                  0,
                  TokenBucket(limits_.message_burst, limits_.messages_per_second, 1000, now_ms),
                  TokenBucket(limits_.byte_burst, limits_.bytes_per_second, 1000, now_ms)};
    clients_.emplace(id, std::move(client));
    return id;
}

void RelayServer::send(Client& client, const RelayMessage& message)
{
    client.link->send(encode_relay(message), true);
}

// Answers to rated reports come later than the report, so the player is looked up afresh by id and
// may have left by then.
void RelayServer::send_rated(ClientId id, std::span<const uint8_t> packet)
{
    if (const auto found = clients_.find(id); found != clients_.end()) {
        found->second.link->send(packet, true);
    }
}

void RelayServer::received(ClientId id, std::span<const uint8_t> packet, bool reliable, uint64_t now_ms)
{
    const auto found = clients_.find(id);
    if (found == clients_.end()) {
        return;
    }
    Client& client = found->second;
    now_ms_ = std::max(now_ms_, now_ms);
    client.heard_ms = now_ms;
    // Too much or too fast: dropped, whatever it was.
    if (!client.messages.take(1, now_ms) || !client.bytes.take(packet.size(), now_ms)) {
        // The client is given no reason, unlike with refuse; if it was paired, the other side
        // hears LEFT and is closed too.
        drop(id, PeerGone::LEFT);
        return;
    }
    // The hot path: a packet of the match, carried on as it came, unread.
    if (client.stage == Stage::PAIRED && packet.size() >= 2 && packet[0] == static_cast<uint8_t>(RelayType::DATA) &&
        packet.size() <= 1 + MAX_RELAYED_BYTES) {
        // The record takes the packet without its type byte, while the other player gets it whole.
        // Both sides append to the same record, so it holds their packets in the order they
        // arrived here. A DATA with nothing after its type, or past the bound, does not get this
        // far.
        client.match->record.append(client.side, packet.subspan(1), now_ms);
        Client& other = clients_.at(client.other);
        other.link->send(packet, reliable);
        // The receiver is the slow one, so he is the one dropped, but drop takes the sender along
        // as his pair. Neither client nor other may be touched after it, hence the return.
        if (other.link->queued_bytes() > limits_.max_queued_bytes) {
            drop(client.other, PeerGone::LEFT);
        }
        return;
    }
    // Tried before decode_relay because a report is not one of the relay's own messages. Decoding
    // serves only as a check here: the packet is handed on in its encoded form.
    if (rated_ != nullptr && client.stage == Stage::PAIRED && !packet.empty() && packet.size() <= MAX_RATED_END_BYTES &&
        packet[0] == RATED_END_TYPE && decode_rated_end(packet)) {
        rated_->reported(id, client.other, client.side, client.address, client.match->record, packet, now_ms);
        return;
    }
    const std::optional<RelayMessage> message = decode_relay(packet);
    if (!message) {
        refuse(id, RelayRefusal::BAD_MESSAGE);
        return;
    }
    if (const auto* pong = std::get_if<RelayPong>(&*message)) {
        const uint32_t sent = pong->stamp;
        const auto now32 = static_cast<uint32_t>(now_ms);
        // The stamp is the low 32 bits of the time tick sent, and unsigned subtraction survives
        // the wrap: sent at 4294967290 and back at 4 gives 10 ms. A stamp from ahead of now wraps
        // to a huge number and is ignored, as is one older than silence_ms.
        if (now32 - sent < limits_.silence_ms) {
            client.pinged_round_trip_ms = now32 - sent;
        }
        return;
    }
    if (client.stage == Stage::GREETING) {
        greet(id, client, *message, now_ms);
        return;
    }
    // A watcher has nothing to say but his pongs: what he sends never reaches the players.
    if (client.stage == Stage::WATCHING) {
        refuse(id, RelayRefusal::WATCHER_SENT);
        return;
    }
    // Anything else now is out of its place: an opener that opens again, a DATA before the pair.
    refuse(id, RelayRefusal::BAD_MESSAGE);
}

// Settles a client's first message. Each refuse destroys the client, so nothing may read it
// afterwards; message belongs to received and stays readable.
void RelayServer::greet(ClientId id, Client& client, const RelayMessage& message, uint64_t now_ms)
{
    if (const auto* watching = std::get_if<RelayWatch>(&message)) {
        watch(id, client, *watching, now_ms);
        return;
    }
    const auto* open = std::get_if<RelayOpen>(&message);
    const auto* join = std::get_if<RelayJoin>(&message);
    if (open == nullptr && join == nullptr) {
        refuse(id, RelayRefusal::BAD_MESSAGE);
        return;
    }
    if ((open != nullptr ? open->protocol : join->protocol) != RELAY_PROTOCOL_VERSION) {
        refuse(id, RelayRefusal::OTHER_VERSION);
        return;
    }
    // A rated match here would be played to its end for nothing.
    if ((open != nullptr ? open->rated : join->rated) && rated_ == nullptr) {
        refuse(id, RelayRefusal::NO_RATING_LIST);
        return;
    }
    if (open != nullptr) {
        client.rated = open->rated;
        // With a directory the code has to be claimed there before the match can open, so the
        // opener is not told a code yet.
        if (directory_ != nullptr) {
            claim_code(id, client);
            return;
        }
        const std::optional<uint64_t> code = new_code();
        if (!code) {
            refuse(id, RelayRefusal::FULL);
            return;
        }
        open_match(id, client, *code, now_ms);
        return;
    }
    // An address that guessed wrong too often is told so, and its guesses are not even looked at
    // until it has waited: codes cannot be tried one after another.
    Address& from = address_of(client.address, now_ms);
    if (from.wrong_codes.empty(now_ms)) {
        refuse(id, RelayRefusal::TOO_MANY_TRIES);
        return;
    }
    const auto host = waiting_.find(join->code);
    // A code found in matches_ but not in waiting_ belongs to a match carried here that is already
    // paired or over. Asking the directory would be pointless, so it falls through and counts as a
    // wrong code.
    if (host == waiting_.end() && directory_ != nullptr && !matches_.contains(join->code)) {
        look_elsewhere(id, client, join->code);
        return;
    }
    if (host == waiting_.end()) {
        // Only a wrong code costs a try. With the defaults five quick misses use up the burst, and
        // a further try is allowed about every 6 s (10 in 60,000 ms).
        from.wrong_codes.take(1, now_ms);
        refuse(id, RelayRefusal::NO_SUCH_CODE);
        return;
    }
    // Copied out because refusing the host erases his entry in waiting_, and the iterator with it.
    const ClientId host_id = host->second;
    // Both players asked alike for a rated match, or neither plays it: each is told at once what
    // the other asked, and the code is used. A right code asked the wrong way is no wrong guess.
    if (join->rated != clients_.at(host_id).rated) {
        refuse(id, join->rated ? RelayRefusal::MATCH_UNRATED : RelayRefusal::MATCH_RATED);
        // Refusing the host runs forget, which takes the code out of waiting_ and, with no player
        // left, ends the match.
        refuse(host_id, join->rated ? RelayRefusal::JOINED_RATED : RelayRefusal::JOINED_UNRATED);
        return;
    }
    // Must happen here: forget clears waiting_ only for a client still in WAITING, so a paired
    // host would leave a stale code behind for others to join.
    waiting_.erase(host);
    pair(id, client, host_id, clients_.at(host_id));
}

void RelayServer::open_match(ClientId id, Client& client, uint64_t code, uint64_t now_ms)
{
    client.stage = Stage::WAITING;
    client.code = code;
    // Restarted so that unjoined_ms runs from the opening of the match and not from the
    // connection.
    client.connected_ms = now_ms;
    waiting_.emplace(code, id);
    Match& match = matches_.try_emplace(code).first->second;
    match.record = MatchRecord(limits_.max_record_bytes);
    match.players[0] = id;
    // The pointer stays good while other matches come and go, since map elements do not move. A
    // match is erased only when it has neither players nor watchers to point at it.
    client.match = &match;
    client.side = 0;
    send(client, RelayOpened{code});
}

void RelayServer::pair(ClientId guest_id, Client& guest, ClientId host_id, Client& host)
{
    guest.stage = host.stage = Stage::PAIRED;
    guest.other = host_id;
    host.other = guest_id;
    guest.match = host.match;
    guest.side = 1;
    // The guest needs the code as well, because whichever player is forgotten last erases the
    // match by his own copy of it.
    guest.code = host.code;
    host.match->players[1] = guest_id;
    // Counts players, not matches: forget takes off one for each, and paired_matches halves the
    // number.
    paired_ += 2;
    send(host, RelayPaired{});
    send(guest, RelayPaired{});
}

// Draws up to eight times for a code not in use; nothing comes back if the random source fails or
// every draw clashes, and greet then refuses the opener with FULL.
std::optional<uint64_t> RelayServer::new_code()
{
    // A clash with a code that waits is as unlikely as guessing it, and drawn again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::optional<uint64_t> code;
        if (test_codes_) {
            code = (*test_codes_)() & (INVITE_CODE_LIMIT - 1);
        } else {
            code = random_invite_code();
        }
        if (!code) {
            return std::nullopt;
        }
        // matches_ also holds played and ended matches still watched, whose codes must not be
        // given out twice; claiming_ holds those the directory has yet to answer for.
        if (!waiting_.contains(*code) && !matches_.contains(*code) && !claiming_.contains(*code)) {
            return code;
        }
    }
    return std::nullopt;
}

// The reason is queued before drop closes the link, since close still lets go out what was queued
// before it.
void RelayServer::refuse(ClientId id, RelayRefusal reason)
{
    const auto found = clients_.find(id);
    if (found == clients_.end()) {
        return;
    }
    send(found->second, RelayRefused{reason});
    drop(id, PeerGone::LEFT);
}

// Takes a client out of all the relay's books without a word to its link or to the other player;
// the callers see to both. The client itself is erased last, because every step before reads its
// stage, match or code.
void RelayServer::forget(ClientId id)
{
    const auto found = clients_.find(id);
    if (found == clients_.end()) {
        return;
    }
    Client& client = found->second;
    if (rated_ != nullptr && client.stage == Stage::PAIRED) {
        rated_->gone(id);
    }
    if (client.stage == Stage::WAITING) {
        waiting_.erase(client.code);
    }
    if (client.stage == Stage::PAIRED) {
        --paired_;
    }
    if (Match* match = client.match; match != nullptr && client.stage == Stage::WATCHING) {
        auto& watchers = match->watchers;
        // The order of watchers does not matter, so the last one fills the gap: taking 7 from 7,
        // 12, 31 leaves 31, 12.
        if (const auto at = std::find(watchers.begin(), watchers.end(), id); at != watchers.end()) {
            *at = watchers.back();
            watchers.pop_back();
        }
        --watchers_;
    } else if (match != nullptr) {
        // Reached by hosts and guests alike. A host who leaves before anyone joined has an empty
        // second seat, so his match ends at once.
        match->players[client.side] = 0;
        // The match is over once neither player is there; its watchers are sent the rest.
        if (match->players[0] == 0 && match->players[1] == 0) {
            match->ended = true;
            match->ended_ms = now_ms_;
            // With watchers left the match stays for them to read on, and let_go_of_matches
            // removes it after the last has gone. Otherwise it goes now, and client.match must not
            // be used below.
            if (match->watchers.empty()) {
                erase_match(client.code);
            }
        }
    }
    if (const auto from = addresses_.find(client.address); from != addresses_.end()) {
        // The entry itself stays, even at zero clients, because it remembers the wrong codes tried
        // from there.
        --from->second.clients;
    }
    clients_.erase(found);
}

void RelayServer::drop(ClientId id, PeerGone how)
{
    const auto found = clients_.find(id);
    if (found == clients_.end()) {
        return;
    }
    // Link, stage and partner are copied out first, since forget destroys the client that holds
    // them.
    RelayLink* link = found->second.link;
    const bool paired = found->second.stage == Stage::PAIRED;
    const ClientId other_id = found->second.other;
    forget(id);
    link->close();
    if (paired) {
        const auto other = clients_.find(other_id);
        if (other != clients_.end()) {
            send(other->second, RelayPeerGone{how});
            RelayLink* other_link = other->second.link;
            forget(other_id);
            other_link->close();
        }
    }
}

// Like drop, but this client's own link is neither written to nor closed; only the partner's is.
void RelayServer::disconnected(ClientId id, bool timed_out)
{
    const auto found = clients_.find(id);
    if (found == clients_.end()) {
        return;
    }
    // The link is gone already: nothing more is said to it.
    const bool paired = found->second.stage == Stage::PAIRED;
    const ClientId other_id = found->second.other;
    forget(id);
    if (paired) {
        const auto other = clients_.find(other_id);
        if (other != clients_.end()) {
            send(other->second, RelayPeerGone{timed_out ? PeerGone::TIMED_OUT : PeerGone::LEFT});
            RelayLink* other_link = other->second.link;
            forget(other_id);
            other_link->close();
        }
    }
}

void RelayServer::watch(ClientId id, Client& client, const RelayWatch& watch, uint64_t now_ms)
{
    if (watch.protocol != RELAY_PROTOCOL_VERSION) {
        refuse(id, RelayRefusal::OTHER_VERSION);
        return;
    }
    // Codes to watch are guessed no more easily than codes to join.
    Address& from = address_of(client.address, now_ms);
    if (from.wrong_codes.empty(now_ms)) {
        refuse(id, RelayRefusal::TOO_MANY_TRIES);
        return;
    }
    // Looked up in matches_ and not in waiting_, so a match can be watched while it waits for its
    // guest, while it is played, or after its end as long as it is kept.
    const auto found = matches_.find(watch.code);
    if (found == matches_.end() && directory_ != nullptr) {
        look_elsewhere(id, client, watch.code);
        return;
    }
    if (found == matches_.end()) {
        from.wrong_codes.take(1, now_ms);
        refuse(id, RelayRefusal::NO_SUCH_CODE);
        return;
    }
    Match& match = found->second;
    if (match.watchers.size() >= limits_.max_watchers_per_match) {
        refuse(id, RelayRefusal::FULL);
        return;
    }
    client.stage = Stage::WATCHING;
    client.code = watch.code;
    client.match = &match;
    // The longer of the two delays wins: with the default least of 2000 ms, asking for 1 s gives
    // 2000 and asking for 30 s gives 30,000. Widening before the multiplication keeps it from
    // overflowing.
    client.delay_ms = std::max<uint64_t>(limits_.min_watch_delay_ms, uint64_t{watch.delay_s} * 1000);
    match.watchers.push_back(id);
    ++watchers_;
    send(client, RelayWatching{static_cast<uint32_t>(client.delay_ms)});
    // The backlog starts at once instead of waiting for the watcher's slice. It may already end
    // the watch, which destroys client, so this comes last.
    if (const std::optional<WatchEnd> end = stream(client, now_ms)) {
        end_watch(id, *end);
    }
}

// Sends on from the watcher's place in the record until the link is full, the next packet is too
// young, or nothing is left. No value means the watch goes on.
std::optional<WatchEnd> RelayServer::stream(Client& watcher, uint64_t now_ms)
{
    const MatchRecord& record = watcher.match->record;
    while (watcher.watched < record.size()) {
        // A watcher who does not take what he is sent is sent no more; one who takes nothing for
        // long is let go.
        if (watcher.link->queued_bytes() >= limits_.watch_window_bytes) {
            if (watcher.stuck_since_ms == 0) {
                watcher.stuck_since_ms = std::max<uint64_t>(now_ms, 1);
            }
            if (now_ms - watcher.stuck_since_ms >= limits_.silence_ms) {
                return WatchEnd::BEHIND;
            }
            return std::nullopt;
        }
        const RecordedPacket packet = record.at(watcher.watched);
        // The start says nothing of the play and goes at once, so that a watcher may get ready.
        if (!packet.start && packet.at_ms + watcher.delay_ms > now_ms) {
            // Packets are recorded as they arrive, so those behind this one are no older and need
            // no look. One recorded at 10,000 with a delay of 2000 goes out from 12,000.
            break;
        }
        watcher.link->send(packet.watched, true);
        ++watcher.watched;
    }
    watcher.stuck_since_ms = 0;
    if (watcher.watched == record.size() && record.full()) {
        return WatchEnd::TOO_LONG;
    }
    // Having been sent everything is not enough to be done, since a running match may still add
    // packets; only an ended one is OVER.
    if (watcher.watched == record.size() && watcher.match->ended) {
        return WatchEnd::OVER;
    }
    return std::nullopt;
}

// Must not be called while walking match.watchers, because forget reorders that list.
void RelayServer::end_watch(ClientId id, WatchEnd why)
{
    const auto found = clients_.find(id);
    if (found == clients_.end()) {
        return;
    }
    send(found->second, RelayWatchEnd{why});
    RelayLink* link = found->second.link;
    forget(id);
    link->close();
}

void RelayServer::tell_watchers(Match& match, uint64_t now_ms)
{
    // A change that comes too soon is not lost: told_watchers keeps the old count, so a later call
    // sends the newest. Three told and five more within the second make one message saying 8.
    if (match.watchers.size() == match.told_watchers || now_ms - match.told_watchers_ms < limits_.watchers_news_ms) {
        return;
    }
    match.told_watchers = match.watchers.size();
    match.told_watchers_ms = now_ms;
    for (const ClientId player : match.players) {
        if (const auto found = clients_.find(player); player != 0 && found != clients_.end() && found->second.stage == Stage::PAIRED) {
            send(found->second, RelayWatchers{static_cast<uint32_t>(match.watchers.size())});
        }
    }
}

void RelayServer::serve_watchers(uint64_t now_ms)
{
    now_ms_ = std::max(now_ms_, now_ms);
    const uint64_t slice = next_slice_;
    next_slice_ = (next_slice_ + 1) % WATCH_SLICES;
    // Ends are gathered first and carried out after the walk, as each one alters the watcher list
    // being read.
    std::vector<std::pair<ClientId, WatchEnd>> ends;
    for (auto& [code, match] : matches_) {
        for (const ClientId id : match.watchers) {
            // The id alone picks the slice, so watcher 37 is served when the slice is 7, once in
            // every ten calls.
            if (id % WATCH_SLICES != slice) {
                continue;
            }
            Client& watcher = clients_.at(id);
            if (const std::optional<WatchEnd> end = stream(watcher, now_ms)) {
                ends.emplace_back(id, *end);
            } else if (match.ended && now_ms - match.ended_ms >= watcher.delay_ms + limits_.watchable_after_end_ms) {
                // A watcher who still has not finished is cut off: with the defaults and the least
                // delay, 2000 + 60,000 = 62,000 ms after the match ended.
                ends.emplace_back(id, WatchEnd::BEHIND);
            }
        }
        if (slice == 0) {
            tell_watchers(match, now_ms);
        }
    }
    for (const auto& [id, why] : ends) {
        end_watch(id, why);
    }
}

void RelayServer::let_go_of_matches()
{
    for (auto entry = matches_.begin(); entry != matches_.end();) {
        const bool gone = entry->second.ended && entry->second.watchers.empty();
        // Released before the erase, while the entry still holds the code.
        if (gone && directory_ != nullptr) {
            directory_->release(entry->first);
        }
        entry = gone ? matches_.erase(entry) : std::next(entry);
    }
}

void RelayServer::erase_match(uint64_t code)
{
    matches_.erase(code);
    if (directory_ != nullptr) {
        directory_->release(code);
    }
}

void RelayServer::tell_peer_link(Client& client, const Client& other, uint64_t now_ms)
{
    const uint32_t round_trip = other.link->round_trip_ms().value_or(other.pinged_round_trip_ms);
    // Without a measure of the link's own there is no spread to tell, so 0 goes out beside the
    // pinged round trip.
    const uint32_t spread = other.link->round_trip_ms() ? other.link->round_trip_spread_ms() : 0;
    // The distance either way, kept from going below zero: told 40 and now 37 gives 3, which is
    // under 4 and not news.
    const uint32_t change = round_trip > client.told_round_trip_ms ? round_trip - client.told_round_trip_ms
                                                                   : client.told_round_trip_ms - round_trip;
    // A told_link_ms of 0 means never told, so the first goes out whatever it is. Skipping leaves
    // the time unchanged, so each later tick compares again until the value moves or the repeat is
    // due.
    if (client.told_link_ms != 0 && change < ROUND_TRIP_NEWS_MS && now_ms - client.told_link_ms < ROUND_TRIP_REPEAT_MS) {
        return;
    }
    client.told_link_ms = now_ms;
    client.told_round_trip_ms = round_trip;
    send(client, RelayPeerLink{round_trip, spread});
}

void RelayServer::tick(uint64_t now_ms)
{
    now_ms_ = std::max(now_ms_, now_ms);
    if (rated_ != nullptr) {
        // Comes before the time-outs, so a player let go in this very tick can still be sent an
        // answer that is ready.
        rated_->look(*this, now_ms);
    }
    // Refusing or dropping erases from clients_, sometimes two at a time, which would break the
    // walk below; the ids are collected and acted on after it.
    std::vector<std::pair<ClientId, RelayRefusal>> refusals;
    std::vector<ClientId> silent;
    for (auto& [id, client] : clients_) {
        // One whose code the directory has not answered for within the greeting's time is let go too.
        const bool greeting = client.stage == Stage::GREETING || client.stage == Stage::CLAIMING || client.stage == Stage::LOOKING;
        // Measured from connected_ms, so talking does not buy a client more time to open, join or
        // watch.
        if (greeting && now_ms - client.connected_ms >= limits_.greeting_ms) {
            refusals.emplace_back(id, RelayRefusal::BAD_MESSAGE);
        } else if (client.stage == Stage::WAITING && now_ms - client.connected_ms >= limits_.unjoined_ms) {
            refusals.emplace_back(id, RelayRefusal::EXPIRED);
        } else if (now_ms - client.heard_ms >= limits_.silence_ms) {
            silent.push_back(id);
        } else {
            // A player quiet for a while is pinged, to know he is there; in a match, a link that
            // measures no round trip of its own (a WebSocket) every second, to know its round trip.
            const bool measures = client.link->round_trip_ms().has_value();
            // Counting from the later of the last word and the last ping spaces the pings out.
            // With the defaults, a client last heard at 10,000 is pinged from 12,000, again from
            // 14,000, and dropped from 20,000.
            const bool quiet = now_ms - std::max(client.heard_ms, client.pinged_ms) >= limits_.ping_after_ms;
            const bool to_measure = !measures && client.stage == Stage::PAIRED && now_ms - client.pinged_ms >= 1000;
            if (quiet || to_measure) {
                client.pinged_ms = now_ms;
                send(client, RelayPing{static_cast<uint32_t>(now_ms)});
            }
            if (client.stage == Stage::PAIRED && now_ms - client.told_link_ms >= limits_.peer_link_every_ms) {
                // The partner is sure to be there: drop and disconnected forget both players of a
                // pair in the same call.
                tell_peer_link(client, clients_.at(client.other), now_ms);
            }
        }
    }
    for (const auto& [id, reason] : refusals) {
        refuse(id, reason);
    }
    for (const ClientId id : silent) {
        // If both players of a match fell silent, the first drop removes the two of them and the
        // second finds nobody.
        drop(id, PeerGone::TIMED_OUT);
    }
    let_go_of_matches();
    if (now_ms - last_sweep_ms_ >= SWEEP_MS) {
        last_sweep_ms_ = now_ms;
        for (auto entry = addresses_.begin(); entry != addresses_.end();) {
            // A full allowance is what a new entry would start with, so erasing it loses nothing.
            // One with tries missing is kept, or reconnecting after a sweep would win back the
            // guesses.
            const bool idle = entry->second.clients == 0 && entry->second.wrong_codes.full(now_ms);
            entry = idle ? addresses_.erase(entry) : std::next(entry);
        }
    }
}
