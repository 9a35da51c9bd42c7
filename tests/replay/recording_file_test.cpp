/*
 * Checks the recording format by writing one sample, reading it back, and then damaging its bytes
 * in known places. read_recording returns either a Recording or a one-line error, and error_of
 * turns that into a string that is empty on success. The damage cases rely on offsets computed
 * from the sample's own layout, so a change to the sample's kept files or to the header must be
 * carried into those constants. A last test feeds in every shorter prefix and seeded random bytes,
 * and expects an error for each.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "game/replay/recording_file.h"

namespace {

// Gives nine records of 16 bytes: six events, two checks and the end. Times may repeat but not go
// back, and the error cases below refer to these records by number.
Recording sample()
{
    Recording r;
    r.start = {1'234'567, {2026, 12, 24}};
    r.files[0] = {true, 3856, 0x1122334455667788};
    r.files[3] = {true, 29162, 0x99};
    // The zero byte inside shows that the copy is stored by length and not as a terminated string.
    r.ratings_copy = std::vector<uint8_t>{'I', 'V', 'A', 'N', 0, 7};
    r.keys_copy = std::vector<uint8_t>{0x1E, 0x1F, 0x20};
    // The last field of an event holds more than 16 bits, as 70'000 shows. The DATE event packs
    // month and day into it: 12 * 256 + 25 is 25 December.
    r.events = {{1'000'000, InputKind::KEY_DOWN, 0x28, 0},  {2'000'000, InputKind::KEY_UP, 0x28, 0},
                {2'000'000, InputKind::CHARACTER, 0x04, 0xA0}, {5'000'000, InputKind::MOUSE_MOVE, 639, 349},
                {9'000'000, InputKind::CATCH_UP, 0, 70'000},  {9'000'000, InputKind::DATE, 2026, 12 * 256 + 25}};
    r.checks = {{2'000'000, 1, 0xAAAA, 0xBBBB}, {9'000'000, 2, 0xCCCC, 0xDDDD}};
    r.end_ns = 10'000'000;
    r.end_status = 0;
    return r;
}

std::string error_of(const std::vector<uint8_t>& bytes)
{
    const auto read = read_recording(bytes);
    const std::string* error = std::get_if<std::string>(&read);
    return error != nullptr ? *error : std::string();
}

// Also with empty files kept, and with none kept and no end.
TEST(RecordingFileTest, WhatIsWrittenReadsBackTheSame)
{
    Recording empty_kept = sample();
    // An empty kept file and no kept file are different states, and reading must not turn one into
    // the other.
    empty_kept.ratings_copy = std::vector<uint8_t>{};
    empty_kept.keys_copy = std::vector<uint8_t>{};
    Recording none_kept = sample();
    none_kept.ratings_copy.reset();
    none_kept.keys_copy.reset();
    none_kept.end_ns.reset();
    for (const Recording& written : {sample(), empty_kept, none_kept}) {
        const std::vector<uint8_t> bytes = write_recording(written);
        const auto read = read_recording(bytes);
        ASSERT_TRUE(std::holds_alternative<Recording>(read)) << std::get<std::string>(read);
        const Recording& r = std::get<Recording>(read);
        EXPECT_EQ(r.start.first_tick, written.start.first_tick);
        EXPECT_EQ(r.start.date, written.start.date);
        EXPECT_EQ(r.files, written.files);
        EXPECT_EQ(r.ratings_copy, written.ratings_copy);
        EXPECT_EQ(r.keys_copy, written.keys_copy);
        EXPECT_EQ(r.events, written.events);
        EXPECT_EQ(r.checks, written.checks);
        EXPECT_EQ(r.end_ns, written.end_ns);
        // Writing again must give identical bytes, which also covers stored values that the checks
        // above do not compare.
        EXPECT_EQ(write_recording(r), bytes);
    }
}

// The header: magic 8, version and breaking 4, tick 4, date 4, options 4, five files of 16, the
// kept rating file's length 4 and its 6 bytes, the kept key file's length 4 and its 3 bytes, the
// count 4.
constexpr size_t BREAKING_AT = 10;
// The year takes two bytes from here, then come the month and the day.
constexpr size_t DATE_AT = 16;
constexpr size_t OPTIONS_AT = 20;
// With the sample's sizes this is 104, which puts the key file's length at 114, the count at 121
// and the first record at 125.
constexpr size_t KEPT_AT = 24 + 5 * 16;
constexpr size_t KEYS_AT = KEPT_AT + 4 + 6;
constexpr size_t COUNT_AT = KEYS_AT + 4 + 3;
constexpr size_t FIRST_RECORD_AT = COUNT_AT + 4;

// Overwrites four bytes in place, low byte first; the vector must already reach at + 3.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// A recording of format 1, as the game wrote before it kept the key file: it reads as one whose
// run found none.
TEST(RecordingFileTest, AFormerFormatReadsWithNoKeyFileKept)
{
    std::vector<uint8_t> bytes = write_recording(sample());
    bytes[BREAKING_AT] = 1;
    // Format 1 has no key file field, so its 4-byte length and 3 bytes go, and the count moves up
    // to directly follow the rating file.
    bytes.erase(bytes.begin() + KEYS_AT, bytes.begin() + COUNT_AT);
    const auto read = read_recording(bytes);
    ASSERT_TRUE(std::holds_alternative<Recording>(read)) << std::get<std::string>(read);
    const Recording& r = std::get<Recording>(read);
    EXPECT_FALSE(r.keys_copy.has_value());
    EXPECT_EQ(r.ratings_copy, sample().ratings_copy);
    EXPECT_EQ(r.events, sample().events);
    EXPECT_EQ(r.checks, sample().checks);
}

TEST(RecordingFileTest, EveryDamageIsNamedInOneLine)
{
    const std::vector<uint8_t> good = write_recording(sample());
    ASSERT_EQ(error_of(good), "");
    struct Case {
        const char* name;
        // Each damage function works on a fresh copy of the good bytes, so the cases do not build
        // on each other.
        void (*damage)(std::vector<uint8_t>&);
        const char* error;
    };
    // Within a record the time fills bytes 0 to 7, the kind is byte 8 and the first value is bytes
    // 10 and 11. Clearing byte 2 of record 2's time turns 2'000'000 (0x1E8480) into 33'920,
    // earlier than record 1. The byte 9 from the end is the top byte of the last record's time.
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, "not a recording of this game"},
        {"another magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "not a recording of this game"},
        {"short header", [](std::vector<uint8_t>& b) { b.resize(40); }, "cut short in its header"},
        {"another format", [](std::vector<uint8_t>& b) { b[BREAKING_AT] = 9; }, "a recording of format 9, this program reads formats 1 and 2"},
        {"a month 13", [](std::vector<uint8_t>& b) { b[DATE_AT + 2] = 13; }, "a damaged header (the date)"},
        {"unknown options", [](std::vector<uint8_t>& b) { b[OPTIONS_AT] = 0x80; }, "made with options this program does not have"},
        {"a kept file longer than the file", [](std::vector<uint8_t>& b) { put32(b, KEPT_AT, 1000); }, "a damaged header (the rating file's length)"},
        {"a kept key file longer than the file", [](std::vector<uint8_t>& b) { put32(b, KEYS_AT, 1000); }, "a damaged header (the key file's length)"},
        {"a huge count", [](std::vector<uint8_t>& b) { put32(b, COUNT_AT, 0xFFFFFFFF); }, "holds 4294967295 records, more than the 2097152 a recording may"},
        {"more records than bytes", [](std::vector<uint8_t>& b) { put32(b, COUNT_AT, 100); }, "cut short in its events"},
        {"cut in its last record", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }, "cut short in its events"},
        {"a byte too many", [](std::vector<uint8_t>& b) { b.push_back(0); }, "longer than its records"},
        {"an unknown kind", [](std::vector<uint8_t>& b) { b[FIRST_RECORD_AT + 8] = 0x33; }, "record 1: an event this game does not know"},
        {"a key beyond the keyboard", [](std::vector<uint8_t>& b) { b[FIRST_RECORD_AT + 11] = 0x40; }, "record 1: an event this game does not know"},
        {"a time going back", [](std::vector<uint8_t>& b) { b[FIRST_RECORD_AT + 16 + 7] = 0; b[FIRST_RECORD_AT + 16 + 2] = 0; }, "record 2: out of order"},
        {"a time past any run", [](std::vector<uint8_t>& b) { b[b.size() - 9] = 0x80; }, "record 9: out of order"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_EQ(error_of(bytes), c.error) << c.name;
    }
}

TEST(RecordingFileTest, RandomBytesAndEveryCutAreRefusedWithoutACrash)
{
    const std::vector<uint8_t> good = write_recording(sample());
    // Stops one byte short of the full size, because the whole recording is the one prefix that
    // must be accepted.
    for (size_t size = 0; size < good.size(); ++size) {
        EXPECT_NE(error_of(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size))), "") << size;
    }
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(17);
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> bytes(random() % 400);
        for (uint8_t& byte : bytes) {
            byte = static_cast<uint8_t>(random());
        }
        // Every other input gets a genuine start, so that the random bytes reach the header checks
        // behind it. Inputs under 12 bytes are left alone, since the copy would run past their
        // end.
        if (i % 2 == 0 && bytes.size() >= 12) {
            std::memcpy(bytes.data(), good.data(), 12);   // past the magic and the format
        }
        EXPECT_NE(error_of(bytes), "");
    }
}

}  // namespace
