#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/net/relay_messages.h"
#include "server/match_record.h"
#include "server/rated/rating_worker.h"
#include "server/relay_server.h"

// The relay's rated matches: each side reports the end its match came to and its secret (a
// RATED_END); once both have, the match goes to the worker as the relay kept it (every packet that
// passed, with its side) and the answer goes to both players alike, the server's list after the
// match or the one line that says why it rated nothing. A side whose other side does not report
// within wait_ms is told so; a match longer than the relay keeps rates nothing.
class RatedMatches : public RatedReports {
public:
    explicit RatedMatches(RatingWorker& worker, uint64_t wait_ms = 60'000);

    void reported(uint64_t player, uint64_t other, uint8_t side, const std::string& address, const MatchRecord& record,
                  std::span<const uint8_t> packet, uint64_t now_ms) override;
    void gone(uint64_t player) override;
    void look(RelayServer& relay, uint64_t now_ms) override;

    // Both asked for the match rated (the relay pairs no others); the other side's program did
    // not report its end, having no secret or having stopped.
    static constexpr const char* ALONE = "the other player did not report the match's end";
    static constexpr const char* TOO_LONG = "the server keeps no more of so long a match";
    static constexpr const char* AGAIN = "the match was reported already";

private:
    struct Waiting {
        uint64_t other = 0;
        uint8_t side = 0;
        std::string address;
        RatedEnd end;
        uint64_t since_ms = 0;
    };
    void answer_later(uint64_t player, const std::string& reason);
    // A reason as the answer carries it: one line of at most RATED_REASON_MAX bytes, never empty.
    static std::string reason_line(const std::string& reason);

    RatingWorker& worker_;
    uint64_t wait_ms_;
    std::unordered_map<uint64_t, Waiting> waiting_;   // the first side's report, by its player
    std::unordered_map<uint64_t, std::pair<uint64_t, uint64_t>> checking_;   // ticket -> both players
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> replies_;        // to a player, a packet
    std::vector<uint64_t> reported_;   // players whose match went to the worker
};

// A match as the relay kept it, for the checker: "PFRELAYD", u32 count, then for each packet u8
// side, u32 size, the packet (without the relay's DATA byte).
inline constexpr char RELAYED_MATCH_MAGIC[8] = {'P', 'F', 'R', 'E', 'L', 'A', 'Y', 'D'};
std::vector<uint8_t> relayed_match_bytes(const MatchRecord& record);
