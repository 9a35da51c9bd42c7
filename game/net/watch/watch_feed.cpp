#include "game/net/watch/watch_feed.h"

#include <chrono>
#include <thread>

#include "common/command_line.h"
#include "game/net/lockstep.h"
#include "game/net/transport.h"
#include "game/net/relay_transport.h"
#include "platform/input/clock.h"
#include "platform/machine.h"

namespace {

constexpr uint32_t ANSWER_MS = 5000;
constexpr uint32_t LOOK_MS = 5;
// While the match waits for its second player, the watcher waits with it.
constexpr uint32_t START_LOOK_MS = 50;
// A connection lost is made again this many times in a row.
constexpr int MOST_RECONNECTS = 5;

}  // namespace

WatchFeed::WatchFeed(Connect connect, uint64_t code, uint16_t delay_s, uint32_t pause_ms, ConnectTo connect_to,
                     uint32_t silence_ms)
    : connect_(std::move(connect)), connect_to_(std::move(connect_to)), code_(code), delay_s_(delay_s), pause_ms_(pause_ms),
      silence_ms_(silence_ms)
{
}

bool WatchFeed::watch()
{
    std::string error;
    link_ = redirect_.moved_to() ? connect_to_(*redirect_.moved_to(), error) : connect_(error);
    if (link_ == nullptr) {
        end(error);
        return false;
    }
    RelayWatch asked;
    asked.code = code_;
    asked.delay_s = delay_s_;
    link_->send(encode_relay(asked));
    watching_ = false;
    seen_ = 0;
    heard_at_ = std::chrono::steady_clock::now();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ANSWER_MS);
    while (!ended_ && !watching_ && std::chrono::steady_clock::now() < deadline) {
        take_in(LOOK_MS);
    }
    if (!ended_ && !watching_) {
        end("no answer from the server");
    }
    return watching_ && !ended_;
}

bool WatchFeed::begin(std::string& error)
{
    if (watch()) {
        // The start comes at once when the match has begun; before that, it comes when the other
        // player joins.
        while (!ended_ && !started_) {
            take_in(START_LOOK_MS);
        }
    }
    error = end_line_;
    return started_;
}

void WatchFeed::end(std::string line)
{
    if (!ended_) {
        ended_ = true;
        end_line_ = std::move(line);
    }
    if (link_ != nullptr) {
        link_->close();
    }
}

void WatchFeed::take_in(uint32_t wait_ms)
{
    while (!ended_) {
        std::optional<std::vector<uint8_t>> packet = link_->receive(wait_ms);
        if (!packet) {
            break;
        }
        wait_ms = 0;
        heard_at_ = std::chrono::steady_clock::now();
        const std::optional<RelayMessage> message = decode_relay(*packet);
        if (!message) {
            end("the server sent what is no message of a watched match");
            return;
        }
        take(*message);
    }
    const bool silent = std::chrono::steady_clock::now() - heard_at_ >= std::chrono::milliseconds(silence_ms_);
    if (!ended_ && (link_->state() != LinkState::OPEN || silent)) {
        // Lost: made again a moment later, and the match taken up where it was.
        link_->close();
        if (++reconnects_ > MOST_RECONNECTS) {
            end("the connection to the server is lost");
            return;
        }
        pause_before_retry(pause_ms_);
        watch();
    }
}

void WatchFeed::take(const RelayMessage& message)
{
    if (const auto* ping = std::get_if<RelayPing>(&message)) {
        link_->send(encode_relay(RelayPong{ping->stamp}));
    } else if (const auto* watching = std::get_if<RelayWatching>(&message)) {
        watching_ = true;
        delay_ms_ = watching->delay_ms;
    } else if (const auto* watched = std::get_if<RelayWatched>(&message); watched != nullptr && watching_) {
        // A new connection sends the match from its start again: what was taken is passed over.
        if (++seen_ > taken_) {
            ++taken_;
            reconnects_ = 0;
            take_packet(watched->side, watched->packet);
        }
    } else if (const auto* refused = std::get_if<RelayRefused>(&message)) {
        end(relay_refusal_text(refused->reason));
    } else if (const auto* moved = std::get_if<RelayMoved>(&message); moved != nullptr && !watching_) {
        // The match is on another server: watched there.
        std::string error = relay_moved_text(*moved);
        if (!connect_to_ || !redirect_.follow(*moved, error)) {
            end(error);
            return;
        }
        link_->close();
        watch();
    } else if (const auto* watch_end = std::get_if<RelayWatchEnd>(&message)) {
        switch (watch_end->why) {
        case WatchEnd::OVER:
            over_ = !ended_;
            end("the match is over");
            break;
        case WatchEnd::TOO_LONG:
            end("the server keeps no more of so long a match");
            break;
        case WatchEnd::BEHIND:
            // Let go for falling behind: taken up again on a new connection.
            link_->close();
            watch();
            break;
        }
    } else {
        end("the server sent what is no message of a watched match");
    }
}

void WatchFeed::take_packet(uint8_t side, std::span<const uint8_t> packet)
{
    const std::optional<Message> message = decode(packet);
    if (!message) {
        end("the server sent a packet that is none of a match");
        return;
    }
    if (!started_) {
        take_start(side, *message);
        return;
    }
    if (const auto* inputs = std::get_if<Inputs>(&*message)) {
        for (const StampedInput& event : inputs->events) {
            if (!side_sends(side, event.kind)) {
                end("the server sent a packet that is none of a match");
                return;
            }
        }
        // A side may not skip a tick; the same ticks again are no fault (a side's repeat of what
        // the other has not acknowledged, which the server keeps as it passed), only nothing new.
        if (inputs->first_tick > next_tick_[side]) {
            end("the server sent a packet that is none of a match");
            return;
        }
        if (inputs->last_tick < next_tick_[side]) {
            return;
        }
        for (const StampedInput& event : inputs->events) {
            if (event.tick >= next_tick_[side]) {
                inputs_[side].push_back(event);
            }
        }
        next_tick_[side] = inputs->last_tick + 1;
    } else if (std::holds_alternative<Hello>(*message) || std::holds_alternative<Settings>(*message) ||
               std::holds_alternative<FileMessage>(*message)) {
        end("the server sent a packet that is none of a match");
    }
    // State hashes and goodbyes: the inputs say all; the match ends where they end.
}

// The start: the guest's hello, the host's hello (which must name this very program, or the
// watcher would play another game), its files, its settings.
void WatchFeed::take_start(uint8_t side, const Message& message)
{
    if (const auto* hello = std::get_if<Hello>(&message)) {
        if (side == HOST_SIDE && (hello->protocol != PROTOCOL_VERSION || hello->program_version != program_version())) {
            end("the match is played by another version of pairfall (" + hello->program_version + ")");
        }
        return;
    }
    if (side != HOST_SIDE) {
        end("the server sent a packet that is none of a match");
        return;
    }
    if (const auto* file = std::get_if<FileMessage>(&message)) {
        const bool in_place = files_.empty() ? file->kind == FileKind::LEVELS : files_.size() == 1 && file->kind == FileKind::RATINGS;
        if (!in_place || file_hash(file->bytes) != file->hash) {
            end("the host's files did not come over whole");
            return;
        }
        files_.push_back(*file);
    } else if (const auto* settings = std::get_if<Settings>(&message); settings != nullptr && !files_.empty()) {
        settings_ = *settings;
        started_ = true;
    } else if (!std::holds_alternative<Bye>(message)) {
        end("the server sent a packet that is none of a match");
    }
}

uint64_t WatchFeed::known_until_ns()
{
    if (!ended_) {
        take_in(0);
    }
    return uint64_t{std::min(next_tick_[HOST_SIDE], next_tick_[GUEST_SIDE])} * TICK_NS;
}

void WatchFeed::produce(InputStream& stream)
{
    // A machine that nothing holds back waits here for the match to be known that far.
    while (stream.now_ns() >= known_until_ns()) {
        if (ended_) {
            throw ProgramEnd{ENDED_STATUS};
        }
        take_in(LOOK_MS);
    }
    // The players' machines take a tick's inputs just before their clock enters it, the program
    // standing at its last point before: here at the tick's first point, before the program goes
    // on, and as many ticks at a time as the clock enters at once, as there.
    const uint32_t tick = ticks_from_ns(stream.now_ns());
    if (tick != entered_tick_) {
        entered_tick_ = tick;
        for (const SidedInput& input : take_both_through(inputs_[HOST_SIDE], inputs_[GUEST_SIDE], tick)) {
            const StampedInput& e = input.input;
            delivery_.queue(stream, machine().keyboard_line, input.side,
                            {uint64_t{e.tick} * TICK_NS + uint64_t{e.within_us} * 1000, e.kind, e.a, e.b});
        }
    }
}
