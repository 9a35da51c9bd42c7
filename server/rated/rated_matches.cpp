/*
 * Brings the two sides' reports of a match together and sends both players its outcome. The first
 * report waits under its player; the second takes it out, and the recording goes to the worker
 * with both ends under a ticket. Refusals and verdicts alike are queued in replies_ and leave only
 * through look(), which has to be called regularly, as it also ends waits that ran out and
 * collects the worker's answers.
 */
#include "server/rated/rated_matches.h"

#include <algorithm>
#include <ctime>

#include "common/byte_fields.h"
#include "server/store/list_file.h"

namespace {

int16_t this_year()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    // tm_year counts from 1900, so 125 gives 2025; the year is that of UTC, not of the server's
    // time zone.
    return static_cast<int16_t>(parts.tm_year + 1900);
}

ReportedEnd reported_end(const RatedEnd& end) { return {end.levels, end.state_hash, end.score}; }

}  // namespace

std::vector<uint8_t> relayed_match_bytes(const MatchRecord& record)
{
    ByteWriter out;
    // The magic has no closing zero, so it takes 8 bytes. Two packets of 10 and 20 bytes make 8 +
    // 4 + (5 + 10) + (5 + 20) = 52 bytes.
    out.bytes({reinterpret_cast<const uint8_t*>(RELAYED_MATCH_MAGIC), sizeof RELAYED_MATCH_MAGIC});
    out.u32(static_cast<uint32_t>(record.size()));
    for (size_t i = 0; i < record.size(); ++i) {
        const RecordedPacket packet = record.at(i);
        out.u8(packet.side);
        out.u32(static_cast<uint32_t>(packet.bytes.size()));
        out.bytes(packet.bytes);
    }
    return out.take();
}

RatedMatches::RatedMatches(RatingWorker& worker, uint64_t wait_ms) : worker_(worker), wait_ms_(wait_ms) {}

std::string RatedMatches::reason_line(const std::string& reason)
{
    std::string line = reason.substr(0, RATED_REASON_MAX);
    for (char& c : line) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and so be
        // blanked as control characters.
        if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    return line.empty() ? "the server did not say why" : line;
}

void RatedMatches::answer_later(uint64_t player, const std::string& reason)
{
    RatedAnswer answer;
    answer.reason = reason_line(reason);
    replies_.emplace_back(player, encode_rated_answer(answer));
}

void RatedMatches::reported(uint64_t player, uint64_t other, uint8_t side, const std::string& address,
                            const MatchRecord& record, std::span<const uint8_t> packet, uint64_t now_ms)
{
    const std::optional<RatedEnd> end = decode_rated_end(packet);
    if (!end) {
        return;
    }
    // One report a side: a second would have the match checked twice.
    if (waiting_.contains(player) || std::find(reported_.begin(), reported_.end(), player) != reported_.end()) {
        answer_later(player, AGAIN);
        return;
    }
    const auto first = waiting_.find(other);
    if (first == waiting_.end()) {
        waiting_.emplace(player, Waiting{other, side, address, *end, now_ms});
        return;
    }
    const Waiting earlier = std::move(first->second);
    waiting_.erase(first);
    reported_.push_back(player);
    reported_.push_back(other);
    // Past what the checker reads the match is not even copied: at most so much waits a check.
    if (record.full() || record.bytes() > MAX_CHECKED_RECORDING) {
        answer_later(player, TOO_LONG);
        answer_later(other, TOO_LONG);
        return;
    }
    MatchReport report;
    report.recording = relayed_match_bytes(record);
    const SideReport now_side{address, end->secret, reported_end(*end)};
    const SideReport first_side{earlier.address, earlier.end.secret, reported_end(earlier.end)};
    // The mask keeps the index at 0 or 1. When side 1 reports last, its report goes to sides[1]
    // and the one that waited to sides[0].
    report.sides[side & 1] = now_side;
    report.sides[(side & 1) ^ 1] = first_side;
    report.start_rating = this_year();
    // The worker may finish before this entry exists. Its answer still finds the entry, provided
    // look() is called from the same thread as this method.
    checking_.emplace(worker_.submit(std::move(report)), std::make_pair(player, other));
}

// A match already with the worker stays in checking_, so the player who remains still gets its
// answer.
void RatedMatches::gone(uint64_t player)
{
    waiting_.erase(player);
    std::erase(reported_, player);
}

void RatedMatches::look(RelayServer& relay, uint64_t now_ms)
{
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        // With a wait of 60000, a report made at 1000 is given up at the first look from 61000 on.
        if (now_ms - it->second.since_ms >= wait_ms_) {
            answer_later(it->first, ALONE);
            reported_.push_back(it->first);
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    for (RatingWorker::Done& done : worker_.take_done()) {
        const auto found = checking_.find(done.ticket);
        if (found == checking_.end()) {
            continue;
        }
        RatedAnswer answer;
        answer.rated = done.answer.rated;
        if (answer.rated) {
            answer.list = list_file_of(done.list);
        } else {
            answer.reason = reason_line(done.answer.reason);
        }
        const std::vector<uint8_t> packet = encode_rated_answer(answer);
        for (const uint64_t player : {found->second.first, found->second.second}) {
            replies_.emplace_back(player, packet);
        }
        checking_.erase(found);
    }
    for (const auto& [player, packet] : replies_) {
        relay.send_rated(player, packet);
    }
    replies_.clear();
}
