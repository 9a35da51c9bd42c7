// A rated match of pairfall on rating files that are hard to keep: read-only, ratings at both ends
// of the 16-bit scale, names of 13 bytes without a zero, a full disk. The players choose their
// entries, the left one wins by a drop, the results are stored and the list shown; the program
// never crashes or hangs, a rating never turns over to the other end of the scale, and a file that
// cannot be written is left as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/ini_options.h"
#include "bad_files.h"
#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using namespace bad_files;

constexpr int MATCH_END_LIMIT_MS = 60000;
constexpr int KEY_SETTLE_MS = 3000;

std::vector<uint8_t> rating_entry(const std::string& name, int16_t rating)
{
    std::vector<uint8_t> bytes(21, 0);
    std::copy(name.begin(), name.begin() + static_cast<long>(std::min<size_t>(name.size(), 13)), bytes.begin());
    bytes[13] = static_cast<uint8_t>(static_cast<uint16_t>(rating) >> 8);
    bytes[14] = static_cast<uint8_t>(rating & 0xFF);
    return bytes;
}

std::vector<uint8_t> two_entries(const std::string& first, int16_t first_rating, const std::string& second,
                                 int16_t second_rating)
{
    std::vector<uint8_t> bytes = rating_entry(first, first_rating);
    const std::vector<uint8_t> other = rating_entry(second, second_rating);
    bytes.insert(bytes.end(), other.begin(), other.end());
    return bytes;
}

struct RatingsCase {
    std::string name;
    std::vector<uint8_t> ratings;
    bool read_only = false;
    bool full_disk = false;
    // What ratings.dat may hold after the match, whichever entry each player took; none: as it was.
    std::vector<std::vector<uint8_t>> after;
};
void PrintTo(const RatingsCase& c, std::ostream* out) { *out << c.name; }

// With equal ratings the left player's win by a drop, 12 points to 0, moves 11 points to him; the
// list is then put in order, the higher rating first.
std::vector<RatingsCase> ratings_cases()
{
    return {
        {"ReadOnly", two_entries("AB", 100, "CD", 100), true, false, {}},
        {"FullDisk", two_entries("AB", 100, "CD", 100), false, true, {}},
        // A rating at the top can gain nothing more, one at the bottom lose nothing more: nothing
        // moves, where 16-bit arithmetic would turn the winner or the loser over.
        {"BothAtTheTopOfTheScale", two_entries("TOP", 32767, "ALSO TOP", 32767), false, false, {}},
        {"BothAtTheBottomOfTheScale", two_entries("BOTTOM", -32768, "ALSO BOTTOM", -32768), false, false, {}},
        {"NamesOf13BytesWithoutAZero", two_entries("ABCDEFGHIJKLM", 100, "NOPQRSTUVWXYZ", 100), false, false,
         {two_entries("ABCDEFGHIJKLM", 111, "NOPQRSTUVWXYZ", 89), two_entries("NOPQRSTUVWXYZ", 111, "ABCDEFGHIJKLM", 89)}},
    };
}

class RatingsBadInputTest : public ::testing::TestWithParam<RatingsCase> {};

TEST_P(RatingsBadInputTest, ARatedMatchNeitherCrashesNorTurnsARatingOverNorSpoilsTheFile)
{
    const RatingsCase& c = GetParam();
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = play_directory("ratings_bad_" + c.name, {"level.dat", "prim.pic", "fone.dat", "font.dat"});
    // One empty level at the slowest speed: the left player's first piece, dropped, clears his well.
    std::vector<uint8_t> level(241, 0);
    level[240] = 9;
    write_bytes(play / "level.dat", level);
    write_bytes(play / "ratings.dat", c.ratings);
    if (c.read_only) {
        make_read_only(play / "ratings.dat");
    }
    std::unique_ptr<FullDisk> full;
    if (c.full_disk) {
        full = std::make_unique<FullDisk>(play);
    }
    auto before = directory_contents(play, INI_FILE_NAME);
    const std::unique_ptr<e2e::Program> game = start_program(display, PAIRFALL_BINARY, {}, play, full.get());
    const std::string window = open_window(display, "pairfall");
    ASSERT_FALSE(window.empty()) << "no pairfall window";

    // START GAME, rated: the left player takes the first entry, the right one the second.
    for (const std::vector<std::string>& keys :
         std::vector<std::vector<std::string>>{{"Return"}, {"Return"}, {"Down", "Return"}, {"y"}}) {
        ASSERT_TRUE(e2e::press_keys(display, keys));
        // Each screen empties the keyboard buffer as it comes up: a key typed before is lost.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    ASSERT_TRUE(e2e::press_keys(display, {"q", "a", "w", "d", "s", "Left", "Up", "Right", "Down", "p"}));
    ASSERT_TRUE(level_shown(display, window, play.string() + ".png")) << "the match did not start";
    ASSERT_TRUE(e2e::press_keys(display, {"s"}));
    // Esc goes on from the end picture, leaves the list after the stores, and leaves the menu.
    int status = -1;
    bool ended = false;
    // Each key gets time to end the program before the next one: a key that reaches the window
    // while it is being closed can end the program with an X error instead of status 0.
    for (int waited_ms = 0; waited_ms < MATCH_END_LIMIT_MS && !ended; waited_ms += KEY_SETTLE_MS) {
        e2e::press_keys(display, {"Escape"});
        ended = game->wait_end(KEY_SETTLE_MS, status);
    }
    ASSERT_TRUE(ended) << "still running at the time limit";
    EXPECT_TRUE(ended_well(status, play)) << "status " << status << " (-1: a signal, the program crashed)";
    auto after = directory_contents(play, INI_FILE_NAME);
    // Besides the recording of the match, which the game keeps beside its files.
    after.erase("last-match.pfr");
    bool as_expected = c.after.empty() && after == before;
    for (const std::vector<uint8_t>& ratings : c.after) {
        before["ratings.dat"].bytes = ratings;
        as_expected = as_expected || after == before;
    }
    EXPECT_TRUE(as_expected) << "ratings.dat holds " << read_bytes(play / "ratings.dat").size()
                             << " bytes, or another file changed";
}

INSTANTIATE_TEST_SUITE_P(Files, RatingsBadInputTest, ::testing::ValuesIn(ratings_cases()),
                         [](const ::testing::TestParamInfo<RatingsCase>& info) { return info.param.name; });

}  // namespace
