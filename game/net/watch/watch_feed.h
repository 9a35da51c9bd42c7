#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/net/messages.h"
#include "game/net/relay_messages.h"
#include "game/net/relay_redirect.h"
#include "game/net/shared_delivery.h"
#include "game/net/transport.h"
#include "platform/input/input_stream.h"
#include "platform/input/replay_pace.h"

// A match watched through the relay server: the server sends the match's packets as the players
// sent them, each with its side, the start at once and the rest the watcher's delay behind. The
// feed reads them as a player would (every packet checked, inputs only in their place and of the
// kinds their side sends), and hands the machine both sides' inputs in the order the lockstep gives
// them, so that the watcher's machine runs the very program the players' run. It never sends the
// match anything.
//
// As a source of input it queues each tick's inputs as the machine's clock enters the tick, through
// the players' rules (shared_delivery.h), at the same point of the program as their machines do; a
// machine that runs ahead of what has come (the headless one, which nothing holds back) waits in
// it until more has come. As a live
// edge it tells the window's pace how far the match is known. A connection that is lost, or that
// the server let go because this side fell behind, is made again, and the match taken up where it
// was.
class WatchFeed : public InputSource, public LiveEdge {
public:
    using Connect = std::function<std::unique_ptr<Transport>(std::string& error)>;
    // The whole match has come, or the watch ended otherwise: the program ends here.
    static constexpr int ENDED_STATUS = 0;

    static constexpr uint32_t RECONNECT_PAUSE_MS = 1000;
    // A connection lost is made again after pause_ms. A watch that the server sends on to another
    // server goes there through connect_to, once, and so does every connection made again after.
    // The server pings a watcher every two seconds: a connection on which nothing came for
    // silence_ms is taken for lost, so that a watcher whose link died (or whom the server dropped
    // while his machine stood) comes back before ENet's own time-out would notice.
    WatchFeed(Connect connect, uint64_t code, uint16_t delay_s, uint32_t pause_ms = RECONNECT_PAUSE_MS,
              ConnectTo connect_to = {}, uint32_t silence_ms = 5000);

    // Connects, asks for the match and waits for its start (the host's files and settings); false
    // with the line that says why.
    bool begin(std::string& error);
    const Settings& settings() const { return settings_; }
    const std::vector<FileMessage>& files() const { return files_; }
    uint32_t delay_ms() const { return delay_ms_; }

    void produce(InputStream& stream) override;
    uint64_t known_until_ns() override;
    // Why the watch ended, once it has: the match is over, or it could no longer be followed.
    const std::string& end_line() const { return end_line_; }
    // The watch ended because the match is over and all of it has come.
    bool over() const { return over_; }
    // How both sides' inputs enter the machine's stream, as on the players' machines.
    SharedDelivery& delivery() { return delivery_; }

private:
    // Takes in what has come, waiting up to wait_ms for the first packet.
    void take_in(uint32_t wait_ms);
    // The connection made (again) and the match asked for; false with end_line_ set.
    bool watch();
    void take(const RelayMessage& message);
    void take_packet(uint8_t side, std::span<const uint8_t> packet);
    void take_start(uint8_t side, const Message& message);
    void end(std::string line);

    Connect connect_;
    ConnectTo connect_to_;
    RelayRedirect redirect_;
    uint64_t code_;
    uint16_t delay_s_;
    uint32_t pause_ms_;
    uint32_t silence_ms_;
    std::unique_ptr<Transport> link_;
    std::chrono::steady_clock::time_point heard_at_;   // when something last came on this connection
    uint32_t delay_ms_ = 0;
    bool watching_ = false;   // the server said WATCHING on this connection
    uint64_t taken_ = 0;      // the match's packets taken, skipped when a new connection sends them again
    uint64_t seen_ = 0;       // the match's packets this connection has sent
    int reconnects_ = 0;
    Settings settings_;
    std::vector<FileMessage> files_;
    bool started_ = false;    // the settings have come
    uint32_t next_tick_[2] = {0, 0};
    std::deque<StampedInput> inputs_[2];
    uint32_t entered_tick_ = 0;   // the tick the machine's clock entered last
    SharedDelivery delivery_;
    bool ended_ = false;
    bool over_ = false;
    std::string end_line_;
};
