/*
 * Ends a rated online match with a report to the server and shows what comes back. While the match
 * runs, the watch stands in front of the recorder, gathers the level count, state hash and scores,
 * and throws them out of the match as a RatedMatchOver. report_rated_match takes such an end, adds
 * the player's secret, sends it and waits. A wait that fails leaves its reason in a string, which
 * becomes part of the line shown and returned.
 */
#include "game/net/rated_online.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "common/bios_keys.h"
#include "common/system_services.h"
#include "common/text_cells.h"
#include "common/video_services.h"
#include "game/comforts/rating_secret.h"
#include "game/match/match_state.h"
#include "game/match/seats.h"
#include "game/net/relay_transport.h"
#include "game/ratings/rating_list.h"
#include "game/ratings/server_list.h"
#include "game/replay/state_hash.h"

namespace {

constexpr char LIST_TITLE[] = "  RATING - LIST  ";
constexpr uint8_t LINE_ATTRIBUTE = 0x07;
constexpr int LINE_ROW = 12;
constexpr uint32_t LOOK_MS = 50;

void show_centred(std::string_view text)
{
    if (machine().video.mode != VideoMode::TEXT) {
        set_video_mode(MODE_TEXT);
    }
    hide_cursor();
    fill_text_screen(0, LINE_ATTRIBUTE);
    // Cut first, so that a long text starts at the left edge; on 80 columns a line of 52
    // characters starts at column 14.
    text = text.substr(0, TEXT_COLUMNS);
    write_text_characters(std::max(0, (TEXT_COLUMNS - int(text.size())) / 2), LINE_ROW, text);
}

// The line stays until a key, or ten seconds.
void hold(std::string_view text)
{
    std::fprintf(stderr, "pairfall: %.*s\n", int(text.size()), text.data());
    show_centred(text);
    const uint32_t start = tick_count();
    // The unsigned difference stays right when the 32 bit count wraps; 182 ticks are the ten
    // seconds at about 18.2 a second.
    while (tick_count() - start < 182) {
        poll_machine();
        if (key_available()) {
            read_key();
            return;
        }
        wait_ticks(1);
    }
}

bool escape_pressed()
{
    bool escape = false;
    while (key_available()) {
        // The key is read on the left of ||, so it is taken even after an Esc was seen; the other
        // way round the loop would not empty the queue.
        escape = key_character(read_key()) == CHAR_ESC || escape;
    }
    return escape;
}

// The server's answer, its pings answered on the way and the other side's last packets passed over;
// nothing when the connection is lost, the time is up or the player gave up.
std::optional<RatedAnswer> await_answer(Transport& server, std::string& why)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RATED_ANSWER_WAIT_MS);
    while (std::chrono::steady_clock::now() < deadline) {
        // The machine shown and its keys taken between looks at the server, which wait for it.
        poll_machine();
        if (escape_pressed()) {
            why = "the server's rating was not awaited";
            return std::nullopt;
        }
        uint32_t wait_ms = LOOK_MS;
        // Only the first receive of a round may wait, up to 50 ms; the later ones are given 0 and
        // just take what is already there.
        while (std::optional<std::vector<uint8_t>> packet = server.receive(std::exchange(wait_ms, 0))) {
            // Tested before decode_relay, which knows no type 17 and would drop the answer.
            if (!packet->empty() && (*packet)[0] == RATED_ANSWER_TYPE) {
                std::optional<RatedAnswer> answer = decode_rated_answer(*packet);
                if (!answer) {
                    why = "the server's answer is no rating";
                }
                return answer;
            }
            const std::optional<RelayMessage> message = decode_relay(*packet);
            if (const auto* ping = message ? std::get_if<RelayPing>(&*message) : nullptr) {
                server.send(encode_relay(RelayPong{ping->stamp}));
            } else if (const auto* refused = message ? std::get_if<RelayRefused>(&*message) : nullptr) {
                why = relay_refusal_text(refused->reason);
                return std::nullopt;
            }
        }
        // Looked at after the packets, so an answer that came in just before the link closed still
        // counts.
        if (server.state() != LinkState::OPEN) {
            why = "the connection to the server was lost before its answer";
            return std::nullopt;
        }
    }
    why = "the server gave no answer";
    return std::nullopt;
}

}  // namespace

RatedOnlineWatch::RatedOnlineWatch(MatchWatch& recorder) : recorder_(recorder) { set_match_watch(this); }

RatedOnlineWatch::~RatedOnlineWatch() { set_match_watch(&recorder_); }

void RatedOnlineWatch::match_begun()
{
    recorder_.match_begun();
    end_ = {};
    ms_ = nullptr;
}

// Each level overwrites the hash, so after three levels end_ holds 3 and the third one's hash.
// Only a pointer to ms is kept: it must live until match_over reads the scores.
void RatedOnlineWatch::level_ended(const GameState& gs, const MatchState& ms)
{
    recorder_.level_ended(gs, ms);
    ms_ = &ms;
    ++end_.levels;
    end_.state_hash = game_state_hash(gs, ms);
}

void RatedOnlineWatch::match_over()
{
    // The recorder comes first because the throw below would leave it untold.
    recorder_.match_over();
    // A match the rules do not rate (SIGHT on) is played on, and the run with it.
    if (ms_ == nullptr || ms_->sight_on || !seats().rated) {
        return;
    }
    end_.score = ms_->score;
    RatedMatchOver over;
    over.status = 0;
    over.end = end_;
    throw over;
}

std::string report_rated_match(RelayTransport& relay, RatedEnd end, const std::string& secret_file)
{
    const std::optional<std::vector<uint8_t>> secret = player_secret(secret_file);
    if (!secret) {
        const std::string line = "The match is not rated: secret.dat holds no secret.";
        hold(line);
        return line;
    }
    // match_over leaves the secret empty; it is filled in here, just before sending.
    end.secret = *secret;
    Transport& server = relay.server_link();
    server.send(encode_rated_end(end));
    show_centred("WAITING FOR THE SERVER'S RATING   (ESC: DO NOT WAIT)");
    std::string why;
    const std::optional<RatedAnswer> answer = await_answer(server, why);
    std::optional<RatingList> list;
    if (answer && answer->rated) {
        list = server_rating_list(answer->list, static_cast<int16_t>(machine().input.start().date.year));
        if (!list) {
            why = "the server's answer is no rating list";
        }
    } else if (answer) {
        why = answer->reason;
    }
    // Tested on the list, not the answer: a rated answer whose bytes make no list ends here too.
    if (!list) {
        const std::string line = "The server did not rate the match: " + why + ".";
        hold(line);
        return line;
    }
    std::printf("the server rated the match\n");
    std::fflush(stdout);
    show_list_screen(*list, LIST_TITLE);
    return {};
}
