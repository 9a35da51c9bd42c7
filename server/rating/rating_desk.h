#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/rating/check_request.h"
#include "server/store/rating_store.h"
#include "server/token_bucket.h"

// Where the server rates a match: both sides' reports in, the match checked by replaying it in a
// checker process of its own (pairfall-check), bounded in time and memory, and only a replay that
// reaches the end both sides report is rated in the store. A disagreement rates nothing: it is
// said on standard error and its recording kept for a look.
struct DeskLimits {
    // Rated matches from one address: a burst, then a steady rate.
    uint64_t rated_burst = 20;
    uint64_t rated_per_hour = 60;
    size_t most_addresses = 100'000;
    // One check: wall time, processor time and memory of the checker.
    uint64_t check_ms = 10'000;
    uint64_t check_cpu_s = 5;
    uint64_t check_memory_bytes = 1ull << 30;
    // Recordings of disagreements kept; past this many the newest are not.
    size_t most_kept = 500;
};

struct SideReport {
    std::string address;
    std::vector<uint8_t> secret;
    ReportedEnd end;
};

struct MatchReport {
    std::vector<uint8_t> recording;   // as the relay kept it
    std::vector<uint8_t> levels;      // the level file the host sent
    std::array<SideReport, 2> sides;  // left (the host) and right
    int16_t start_rating = 0;         // a new player's rating: the year
};

struct DeskAnswer {
    bool rated = false;
    std::string reason;   // when not: one line that says why
    RatedResult result;
    RatingChange change;
};

class RatingDesk {
public:
    RatingDesk(RatingStore& store, std::filesystem::path checker, std::filesystem::path data_dir,
               std::filesystem::path kept_dir, const DeskLimits& limits = {});
    DeskAnswer rate(const MatchReport& report, uint64_t now_ms);

private:
    CheckVerdict check(const CheckRequest& request) const;
    void keep(const MatchReport& report, const std::string& reason);
    bool within_budget(const MatchReport& report, uint64_t now_ms);

    RatingStore& store_;
    std::filesystem::path checker_;
    std::filesystem::path data_dir_;
    std::filesystem::path kept_dir_;
    DeskLimits limits_;
    std::unordered_map<std::string, TokenBucket> budgets_;
    uint64_t kept_ = 0;
};
