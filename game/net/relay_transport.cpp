/*
 * Wraps a match's packets for the relay server and sorts what comes back. open with
 * wait_for_other, or join, comes first and reads the server's answers through next_control; after
 * the pairing, send and receive carry the match. Both readers hand the server's own notices to
 * take_notice, so a ping is answered only while one of them is being called. They share
 * peer_state_: once it leaves OPEN, sends are dropped, receive gives nothing and state() reports
 * it.
 */
#include "game/net/relay_transport.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// A deadline already past gives 0; cast as it is, a negative count would turn into a wait of
// weeks. Part milliseconds are cut off, so 0 may come up to a millisecond early.
uint32_t left_ms(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

}  // namespace

std::string relay_refusal_text(RelayRefusal reason)
{
    switch (reason) {
    case RelayRefusal::NO_SUCH_CODE:
        return "the server knows no match of that code (it may have been used or have expired)";
    case RelayRefusal::TOO_MANY_TRIES:
        return "too many wrong codes from here: try again in a minute";
    case RelayRefusal::OTHER_VERSION:
        return "the server runs another version";
    case RelayRefusal::FULL:
        return "the server is full";
    case RelayRefusal::BAD_MESSAGE:
        return "the server did not understand us";
    case RelayRefusal::EXPIRED:
        return "nobody joined within ten minutes, and the code has expired";
    case RelayRefusal::WATCHER_SENT:
        return "a watcher sends nothing into the match";
    case RelayRefusal::MATCH_RATED:
        return "this match is rated: join it with --rated";
    case RelayRefusal::MATCH_UNRATED:
        return "this match is not rated: join it without --rated";
    case RelayRefusal::JOINED_UNRATED:
        return "the other player joined without --rated, and this match is rated";
    case RelayRefusal::JOINED_RATED:
        return "the other player joined with --rated, and this match is not rated";
    case RelayRefusal::NO_RATING_LIST:
        return "this server keeps no rating list: play without --rated";
    }
    return "the server refused";
}

RelayTransport::RelayTransport(std::unique_ptr<Transport> server, ConnectTo connect_to)
    : server_(std::move(server)), connect_to_(std::move(connect_to))
{
}

bool RelayTransport::take_notice(const RelayMessage& message)
{
    if (const auto* ping = std::get_if<RelayPing>(&message)) {
        server_->send(encode_relay(RelayPong{ping->stamp}));
        return true;
    }
    if (const auto* link = std::get_if<RelayPeerLink>(&message)) {
        peer_link_ = *link;
        // Counts 0, 1, 2 and stops there: the comparison adds 1 only below 2, which is as far as
        // round_trip_settled asks.
        peer_links_told_ += peer_links_told_ < 2;
        return true;
    }
    if (const auto* watchers = std::get_if<RelayWatchers>(&message)) {
        watchers_ = watchers->count;
        return true;
    }
    if (const auto* gone = std::get_if<RelayPeerGone>(&message)) {
        peer_state_ = gone->how == PeerGone::TIMED_OUT ? LinkState::TIMED_OUT : LinkState::LEFT;
        return true;
    }
    return false;
}

// Notices are taken and the wait goes on against the same deadline, so a stream of pings cannot
// stretch it. The test stands at the loop's end, so a wait_ms of 0 still takes a packet already
// there. The bytes stay in the caller's packet, beside the message decoded from them.
std::optional<RelayMessage> RelayTransport::next_control(uint32_t wait_ms, std::vector<uint8_t>& packet)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    do {
        std::optional<std::vector<uint8_t>> got = server_->receive(left_ms(deadline));
        if (!got) {
            if (server_->state() != LinkState::OPEN) {
                return std::nullopt;
            }
            continue;
        }
        packet = std::move(*got);
        const std::optional<RelayMessage> message = decode_relay(packet);
        if (!message) {
            // Bytes that do not decode come back as a refusal, which ends the caller's wait with
            // an error.
            return RelayRefused{RelayRefusal::BAD_MESSAGE};
        }
        if (!take_notice(*message)) {
            return message;
        }
    } while (left_ms(deadline) > 0);
    return std::nullopt;
}

std::optional<uint64_t> RelayTransport::open(std::string& error, bool rated)
{
    RelayOpen open;
    open.rated = rated;
    server_->send(encode_relay(open));
    std::vector<uint8_t> packet;
    const std::optional<RelayMessage> answer = next_control(ANSWER_MS, packet);
    if (const auto* opened = answer ? std::get_if<RelayOpened>(&*answer) : nullptr) {
        return opened->code;
    }
    if (const auto* refused = answer ? std::get_if<RelayRefused>(&*answer) : nullptr) {
        error = relay_refusal_text(refused->reason);
    } else {
        error = answer ? "the server did not answer as a relay" : "no answer from the server";
    }
    return std::nullopt;
}

bool RelayTransport::wait_for_other(uint32_t wait_ms, std::string& error)
{
    // The caller tells "not yet" from "never" by error alone, so text left from an earlier call
    // must go.
    error.clear();
    std::vector<uint8_t> packet;
    const std::optional<RelayMessage> answer = next_control(wait_ms, packet);
    if (!answer) {
        if (server_->state() != LinkState::OPEN) {
            error = "the server is gone";
        }
        return false;
    }
    if (std::holds_alternative<RelayPaired>(*answer)) {
        return true;
    }
    const auto* refused = std::get_if<RelayRefused>(&*answer);
    error = refused != nullptr ? relay_refusal_text(refused->reason) : "the server did not answer as a relay";
    return false;
}

bool RelayTransport::join(uint64_t code, std::string& error, bool rated)
{
    RelayJoin join;
    join.code = code;
    join.rated = rated;
    // Runs at most twice: the first MOVED is followed and the same request sent to the new server,
    // and for a second one follow returns nothing. redirect_ keeps this for the life of the
    // object, over repeated calls of join too.
    for (;;) {
        server_->send(encode_relay(join));
        std::vector<uint8_t> packet;
        const std::optional<RelayMessage> answer = next_control(ANSWER_MS, packet);
        if (answer && std::holds_alternative<RelayPaired>(*answer)) {
            return true;
        }
        if (const auto* moved = answer ? std::get_if<RelayMoved>(&*answer) : nullptr) {
            if (!connect_to_) {
                error = relay_moved_text(*moved);
                return false;
            }
            const std::optional<RelayAddress> to = redirect_.follow(*moved, error);
            if (!to) {
                return false;
            }
            server_->close();
            std::unique_ptr<Transport> there = connect_to_(*to, error);
            if (there == nullptr) {
                return false;
            }
            // Replaced only once the new link stands, so a failed connect leaves server_ closed
            // but not null. The old transport is destroyed here, and a reference taken earlier
            // from server_link() dies with it.
            server_ = std::move(there);
            continue;
        }
        if (const auto* refused = answer ? std::get_if<RelayRefused>(&*answer) : nullptr) {
            error = relay_refusal_text(refused->reason);
        } else {
            error = answer ? "the server did not answer as a relay" : "no answer from the server";
        }
        return false;
    }
}

void RelayTransport::send(std::span<const uint8_t> packet)
{
    if (peer_state_ == LinkState::OPEN) {
        server_->send(encode_relay_data(packet));
    }
}

void RelayTransport::send_unreliable(std::span<const uint8_t> packet)
{
    if (peer_state_ == LinkState::OPEN) {
        server_->send_unreliable(encode_relay_data(packet));
    }
}

// Packets already waiting are still taken once the time is up: with a wait_ms of 0, a ping and a
// link notice ahead of a match packet are handled, and that packet is returned by the same call.
std::optional<std::vector<uint8_t>> RelayTransport::receive(uint32_t wait_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    while (peer_state_ == LinkState::OPEN) {
        std::optional<std::vector<uint8_t>> got = server_->receive(left_ms(deadline));
        if (!got) {
            if (left_ms(deadline) == 0 || server_->state() != LinkState::OPEN) {
                return std::nullopt;
            }
            continue;
        }
        const std::optional<RelayMessage> message = decode_relay(*got);
        if (const auto* data = message ? std::get_if<RelayData>(&*message) : nullptr) {
            return std::vector<uint8_t>(data->packet.begin(), data->packet.end());
        }
        // Anything the server should not say in a match is a packet not of ours, for the lockstep
        // to refuse.
        if (!message || !take_notice(*message)) {
            // Empty, not nothing: nothing would tell the caller that no packet came.
            return std::vector<uint8_t>{};
        }
    }
    return std::nullopt;
}

// The other player's end goes first, as the link to the server may still be open after it.
LinkState RelayTransport::state() const
{
    return peer_state_ != LinkState::OPEN ? peer_state_ : server_->state();
}

// The two legs are added: 30 ms from here to the server and 50 ms told for the other side give 80.
uint32_t RelayTransport::round_trip_ms() const { return server_->round_trip_ms() + peer_link_.round_trip_ms; }

uint32_t RelayTransport::round_trip_spread_ms() const
{
    return server_->round_trip_spread_ms() + peer_link_.spread_ms;
}

void RelayTransport::close() { server_->close(); }
