/*
 * Turns a Recording into bytes and back, field by field in the same order on both sides, so a
 * change to one side must be matched in the other. Writing merges events and level ends into one
 * sequence of records by time; reading splits that sequence again and checks it on the way. The
 * reader takes several fields in a row and asks once afterwards whether any of them ran past the
 * end.
 */
#include "game/replay/recording_file.h"

#include <algorithm>

#include "common/byte_fields.h"
#include "game/replay/play_options.h"

namespace {

constexpr std::array<uint8_t, 8> MAGIC = {'P', 'F', 'R', 'E', 'C', 'O', 'R', 'D'};
// These two kinds share one byte with the InputKind values, which must keep clear of them, because
// the reader tests for these first.
constexpr uint8_t LEVEL_END = 0x40;
constexpr uint8_t END = 0x41;
// 8 bytes of time, 1 of kind, 1 zero, 2 of a and 4 of b; the 16 bytes of hashes after a level end
// are not counted.
constexpr size_t RECORD_BYTES = 16;
// Far beyond any run (146 years), so that adding a catch-up to a time never overflows.
constexpr uint64_t LATEST_NS = uint64_t{1} << 62;

void write_record(ByteWriter& w, uint64_t at_ns, uint8_t kind, uint16_t a, uint32_t b)
{
    w.u64(at_ns);
    w.u8(kind);
    w.u8(0);
    w.u16(a);
    w.u32(b);
}

// A file kept whole: its length, or NO_COPY, then its bytes. False for a length past the end.
bool read_kept_file(ByteReader& r, std::optional<std::vector<uint8_t>>& copy)
{
    const uint32_t kept = r.u32();
    // A failed read also returns true: read_recording finds it after the record count and reports
    // the header as cut short.
    if (r.failed() || kept == NO_COPY) {
        return true;
    }
    // Both limits are tested before anything is copied, so a false length cannot ask for a huge
    // allocation.
    if (kept > MAX_KEPT_FILE || kept > r.left()) {
        return false;
    }
    const std::span<const uint8_t> bytes = r.bytes(kept);
    copy.emplace(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

std::vector<uint8_t> write_recording(const Recording& recording)
{
    ByteWriter w;
    w.bytes(MAGIC);
    w.u16(recording.version);
    // The current number is written whatever recording.version says, because the key file's field
    // below is written in every case.
    w.u16(RECORDING_BREAKING);
    w.u32(recording.start.first_tick);
    w.u16(static_cast<uint16_t>(recording.start.date.year));
    w.u8(static_cast<uint8_t>(recording.start.date.month));
    w.u8(static_cast<uint8_t>(recording.start.date.day));
    w.u32(recording.play_options);
    for (const FileStamp& file : recording.files) {
        w.u8(file.present ? 1 : 0);
        w.u8(0);
        w.u16(0);
        w.u32(file.size);
        w.u64(file.hash);
    }
    for (const auto* copy : {&recording.ratings_copy, &recording.keys_copy}) {
        if (*copy) {
            w.u32(static_cast<uint32_t>((*copy)->size()));
            w.bytes(**copy);
        } else {
            w.u32(NO_COPY);
        }
    }
    // The count goes ahead of the records, so it must equal what is written below: 10 events, 2
    // level ends and an end give 13.
    const size_t count = recording.events.size() + recording.checks.size() + (recording.end_ns ? 1 : 0);
    w.u32(static_cast<uint32_t>(count));
    // Events and level ends in the order of their times; a level end comes after the events of its
    // own time, which the game had seen before it got there.
    size_t check = 0;
    // Keeps its place in check between calls, so each level end is written once; both lists must
    // already be in time order. With events at 5, 9 and 9 and a level end at 9, the level end
    // comes last.
    auto write_checks_until = [&](uint64_t at_ns, bool inclusive) {
        while (check < recording.checks.size() &&
               (recording.checks[check].at_ns < at_ns || (inclusive && recording.checks[check].at_ns == at_ns))) {
            const LevelCheck& c = recording.checks[check++];
            write_record(w, c.at_ns, LEVEL_END, c.level, 0);
            w.u64(c.state_hash);
            w.u64(c.screen_hash);
        }
    };
    for (const InputEvent& event : recording.events) {
        write_checks_until(event.at_ns, false);
        write_record(w, event.at_ns, static_cast<uint8_t>(event.kind), event.a, event.b);
    }
    write_checks_until(UINT64_MAX, true);
    if (recording.end_ns) {
        write_record(w, *recording.end_ns, END, recording.end_status, 0);
    }
    return w.take();
}

std::variant<Recording, std::string> read_recording(std::span<const uint8_t> bytes)
{
    ByteReader r(bytes);
    const std::span<const uint8_t> magic = r.bytes(MAGIC.size());
    // Given both ends of both ranges, std::equal compares the lengths too, so a shorter span never
    // matches.
    if (!std::equal(magic.begin(), magic.end(), MAGIC.begin(), MAGIC.end())) {
        return std::string("not a recording of this game");
    }
    Recording recording;
    recording.version = r.u16();
    const uint16_t breaking = r.u16();
    if (!r.failed() && breaking != RECORDING_BREAKING && breaking != RECORDING_BREAKING_WITHOUT_KEYS) {
        return "a recording of format " + std::to_string(breaking) + ", this program reads formats " +
               std::to_string(RECORDING_BREAKING_WITHOUT_KEYS) + " and " + std::to_string(RECORDING_BREAKING);
    }
    recording.start.first_tick = r.u32();
    recording.start.date.year = r.u16();
    recording.start.date.month = r.u8();
    recording.start.date.day = r.u8();
    recording.play_options = r.u32();
    for (FileStamp& file : recording.files) {
        const uint8_t present = r.u8();
        const uint8_t pad = r.u8();
        const uint16_t pad2 = r.u16();
        file.present = present == 1;
        file.size = r.u32();
        file.hash = r.u64();
        // The padding must be 0 and an absent file must have neither size nor hash, so that a
        // stamp has just one valid form.
        if (!r.failed() && (present > 1 || pad != 0 || pad2 != 0 || (!file.present && (file.size != 0 || file.hash != 0)))) {
            return std::string("a damaged header (the files' hashes)");
        }
    }
    if (!read_kept_file(r, recording.ratings_copy)) {
        return std::string("a damaged header (the rating file's length)");
    }
    if (breaking != RECORDING_BREAKING_WITHOUT_KEYS && !read_kept_file(r, recording.keys_copy)) {
        return std::string("a damaged header (the key file's length)");
    }
    const uint32_t count = r.u32();
    if (r.failed()) {
        return std::string("cut short in its header");
    }
    const Date& date = recording.start.date;
    // The date must pass the same check as a DATE event, with month and day packed alike: 5 March
    // gives 3 * 256 + 5 = 773.
    if (!input_event_valid(InputKind::DATE, static_cast<uint16_t>(date.year), static_cast<uint32_t>(date.month * 256 + date.day))) {
        return std::string("a damaged header (the date)");
    }
    if (!play_options_valid(recording.play_options)) {
        return std::string("made with options this program does not have");
    }
    if (count > MAX_RECORDS) {
        return "holds " + std::to_string(count) + " records, more than the " + std::to_string(MAX_RECORDS) + " a recording may";
    }
    // Refuses a count the remaining bytes cannot hold before any record is read; 100 bytes left
    // allow at most 6 records.
    if (count > r.left() / RECORD_BYTES) {
        return std::string("cut short in its events");
    }
    uint64_t last_ns = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at_ns = r.u64();
        const uint8_t kind = r.u8();
        const uint8_t pad = r.u8();
        const uint16_t a = r.u16();
        const uint32_t b = r.u32();
        if (r.failed()) {
            return std::string("cut short in its events");
        }
        const std::string where = "record " + std::to_string(i + 1) + ": ";
        if (at_ns < last_ns || at_ns > LATEST_NS || pad != 0) {
            return where + "out of order";
        }
        last_ns = at_ns;
        if (kind == LEVEL_END) {
            const uint64_t state = r.u64();
            const uint64_t screen = r.u64();
            if (r.failed()) {
                return std::string("cut short in its events");
            }
            if (b != 0 || a == 0) {
                return where + "a damaged level end";
            }
            recording.checks.push_back({at_ns, a, state, screen});
        } else if (kind == END) {
            // An end must be the last record counted, and its status must fit the one byte it is
            // kept in.
            if (i + 1 != count || a > 0xFF || b != 0) {
                return where + "a damaged end";
            }
            recording.end_ns = at_ns;
            recording.end_status = static_cast<uint8_t>(a);
        } else if (!input_event_valid(static_cast<InputKind>(kind), a, b)) {
            return where + "an event this game does not know";
        } else {
            recording.events.push_back({at_ns, static_cast<InputKind>(kind), a, b});
        }
    }
    if (r.left() != 0) {
        return std::string("longer than its records");
    }
    return recording;
}
