// The check the page asks of a file the user gives it (game/upload_check.h) is the game's readers:
// what it refuses, it refuses with their words, and what they take it takes.
#include "game/upload_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/ratings/rating_file.h"

namespace {

std::vector<uint8_t> bytes(size_t count, uint8_t value = 0) { return std::vector<uint8_t>(count, value); }

// count 241-byte levels, each with a fall speed, every cell empty.
std::vector<uint8_t> levels(size_t count)
{
    // A level's cells are at offsets 0 to 239 and its fall speed at 240, so cell 17 of the second
    // level is at 241 + 17, as the cases below write it.
    std::vector<uint8_t> set(count * 241);
    for (size_t i = 0; i < count; ++i) {
        set[i * 241 + 240] = 9;
    }
    return set;
}

// The bytes are the same on every run: 11, 84, 157, 230, then 303 % 256 = 47, and so on.
std::vector<uint8_t> random_bytes(size_t count)
{
    std::vector<uint8_t> random(count);
    for (size_t i = 0; i < count; ++i) {
        random[i] = static_cast<uint8_t>((i * 73 + 11) % 256);
    }
    return random;
}

// A recording that cannot be opened gives an empty vector and no error here, so the caller has to
// check the size.
std::vector<uint8_t> recording(const char* name)
{
    std::ifstream in(std::filesystem::path(REPLAYS_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<uint8_t> text(const std::string& characters) { return {characters.begin(), characters.end()}; }

// Works on its own copy, so calls can be nested to set several bytes; an offset past the end
// throws instead of writing outside the set.
std::vector<uint8_t> with(std::vector<uint8_t> set, size_t at, uint8_t value)
{
    set.at(at) = value;
    return set;
}

TEST(UploadCheck, EachKindIsRefusedWithItsReadersLineOrNamedByWhatItHolds)
{
    const std::vector<uint8_t> drops = recording("drops.pfr");
    // Guards the cuts below: with fewer than 40 bytes the subtraction would wrap round to a huge
    // size, and an empty recording has no byte 10 to change.
    ASSERT_GT(drops.size(), 100u);
    std::vector<uint8_t> cut = drops;
    // The cut at 30 bytes falls inside the header, while taking 40 off the end leaves the header
    // whole and breaks the events; each has its own message.
    cut.resize(30);
    std::vector<uint8_t> short_of_events = drops;
    short_of_events.resize(drops.size() - 40);
    std::vector<uint8_t> other_format = drops;
    other_format[10] = 9;   // the breaking-change number
    // In each row either the fault or the contents is empty: an upload is refused with a reason or
    // described, not both. Some rows also fix which check speaks first. 21 * 32768 is 688128
    // bytes, below the megabyte that the other small files are held to, so the entry count refuses
    // it; 1048577 bytes is no whole number of levels either, yet the size is what gets named.
    // Levels are numbered from 1 in the messages, so offset 241 + 17 is in level 2.
    const struct {
        const char* kind;
        std::vector<uint8_t> bytes;
        std::string fault;
        std::string contents;
    } cases[] = {
        {"ratings.dat", bytes(0), "", "0 players"},
        {"ratings.dat", bytes(21), "", "1 player"},
        {"ratings.dat", bytes(42), "", "2 players"},
        {"ratings.dat", bytes(7), "no rating list (7 bytes, not a whole number of 21-byte entries)", ""},
        {"ratings.dat", bytes(22), "no rating list (22 bytes, not a whole number of 21-byte entries)", ""},
        {"ratings.dat", bytes(21 * 32768), "no rating list (32768 entries, more than a list can count)", ""},
        {"level.dat", levels(2), "", "2 levels"},
        {"level.dat", levels(99), "", "99 levels"},
        {"level.dat", bytes(0), "no level set (no level at all)", ""},
        {"level.dat", random_bytes(1000), "no level set (1000 bytes, not a whole number of 241-byte levels)", ""},
        {"level.dat", levels(100), "no level set (100 levels, more than the 99 a set holds)", ""},
        // Every kind of square, and the first values on either side that are none.
        {"level.dat", with(with(with(levels(1), 0, 15), 1, 100), 2, 108), "", "1 level"},
        {"level.dat", with(levels(2), 241 + 17, 50), "no level set (level 2 holds the value 50, which is no square)", ""},
        {"level.dat", with(levels(1), 239, 16), "no level set (level 1 holds the value 16, which is no square)", ""},
        {"level.dat", with(levels(1), 0, 99), "no level set (level 1 holds the value 99, which is no square)", ""},
        {"level.dat", with(levels(1), 5, 109), "no level set (level 1 holds the value 109, which is no square)", ""},
        // The fall speed is no cell.
        {"level.dat", with(levels(1), 240, 200), "", "1 level"},
        {"level.dat", bytes((1 << 20) + 1), "too large (1048577 bytes)", ""},
        {"replay.pfr", drops, "", "a recording of 16 level ends"},
        {"replay.pfr", random_bytes(1000), "not a recording of this game", ""},
        {"replay.pfr", cut, "cut short in its header", ""},
        {"replay.pfr", short_of_events, "cut short in its events", ""},
        {"replay.pfr", other_format, "a recording of format 9, this program reads formats 1 and 2", ""},
        // The secret as the game writes it, with a DOS line end or none, and what is none.
        {"secret.dat", text(std::string(64, 'a') + "\n"), "", "a secret"},
        {"secret.dat", text("0123456789abcdefABCDEF" + std::string(42, '9') + "\r\n"), "", "a secret"},
        {"secret.dat", text(std::string(64, 'f')), "", "a secret"},
        {"secret.dat", text(std::string(63, 'a') + "\n"), "no secret (64 bytes, not 64 hexadecimal digits)", ""},
        {"secret.dat", text(std::string(65, 'a')), "no secret (65 bytes, not 64 hexadecimal digits)", ""},
        {"secret.dat", text(std::string(63, 'a') + "g"), "no secret (64 bytes, not 64 hexadecimal digits)", ""},
        {"secret.dat", bytes(0), "no secret (0 bytes, not 64 hexadecimal digits)", ""},
        {"secret.dat", bytes((1 << 20) + 1), "too large (1048577 bytes)", ""},
        {"keys.dat", bytes(10), "no file the game reads", ""},
    };
    for (const auto& c : cases) {
        const UploadVerdict verdict = check_upload(c.kind, c.bytes);
        // Many rows share a kind, so the size is printed too, to help find the one that failed.
        EXPECT_EQ(verdict.fault, c.fault) << c.kind << ", " << c.bytes.size() << " bytes";
        EXPECT_EQ(verdict.contents, c.contents) << c.kind << ", " << c.bytes.size() << " bytes";
    }
}

// The upload is taken exactly where the rating list, started on the file, would read it rather
// than set it aside.
TEST(UploadCheck, ARatingFileIsTakenWhereTheListReadsIt)
{
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "upload-ratings.dat";
    // Of these lengths 0, 21, 42 and 63 are whole numbers of entries; the lengths around them try
    // the edges on both sides.
    for (size_t length = 0; length <= 70; ++length) {
        {
            // The inner block closes the stream, so the bytes are in the file before the list is
            // loaded from it.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << std::string(length, 'x');
        }
        RatingList list;
        const bool read = load_rating_list(file.c_str(), list);
        // The file holds the letter x and the check is given zeros, so the two agree by length
        // alone, not by what the entries say.
        EXPECT_EQ(check_upload("ratings.dat", bytes(length)).fault.empty(), read) << length << " bytes";
    }
    std::filesystem::remove(file);
}

// The page's calls: the same verdict, as C strings over its bytes.
TEST(UploadCheck, ThePageGetsTheSameLines)
{
    const std::vector<uint8_t> seven = bytes(7);
    EXPECT_STREQ(page_check_upload("ratings.dat", seven.data(), 7), "no rating list (7 bytes, not a whole number of 21-byte entries)");
    const std::vector<uint8_t> two = levels(2);
    EXPECT_STREQ(page_check_upload("level.dat", two.data(), uint32_t(two.size())), "");
    EXPECT_STREQ(page_upload_contents("level.dat", two.data(), uint32_t(two.size())), "2 levels");
    // A null pointer with length 0 stands for an empty file and gets the same line as bytes(0)
    // does above.
    EXPECT_STREQ(page_check_upload("level.dat", nullptr, 0), "no level set (no level at all)");
    // The limit is the largest size still allowed: 1048576 bytes here, one less than the size
    // refused above. Recordings may be far larger, past 64 MiB.
    EXPECT_EQ(page_upload_limit("level.dat"), 1u << 20);
    EXPECT_GT(page_upload_limit("replay.pfr"), 64u << 20);
}

}  // namespace
