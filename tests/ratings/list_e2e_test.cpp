/*
 * Runs the player choice as a separate program in a window on a virtual display and judges it from
 * outside: by the outcome line it logs, the bytes of the rating file and the text of the printer
 * file. Each choice is a new process in the same directory, so the second one in the test prints
 * what the first one stored, and their order matters.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e_harness.h"
#include "ratings_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

class RatingListWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display_.running()) << "Xvfb did not start";
        directory_ = fs::path(::testing::TempDir()) / "rating_list_e2e";
        // A rating file or printed sheet left by an earlier run would be taken for this one's, so
        // the directory starts empty.
        fs::remove_all(directory_);
        fs::create_directories(directory_);
    }

    // One player choice in the window, driven by the keys; its outcome.
    std::string choose(const std::vector<std::string>& keys)
    {
        const std::string log = (directory_ / "outcome.log").string();
        // With the old log gone, a driver that writes none gives "no outcome" instead of the last
        // choice's line.
        fs::remove(log);
        e2e::Program driver(display_, RATING_LIST_DRIVER, {log}, directory_.string());
        const std::string window = e2e::find_window(display_, "rating list");
        if (window.empty() || !e2e::focus_window(display_, window) || !e2e::press_keys(display_, keys)) {
            return "no window";
        }
        int status = -1;
        if (!driver.wait_end(20000, status)) {
            return "did not end";
        }
        // The driver writes its log just before it ends, so the line is read only after the wait.
        const std::vector<std::string> lines = e2e::read_lines(log);
        return lines.empty() ? "no outcome" : lines.front();
    }

    e2e::VirtualDisplay display_;
    fs::path directory_;
};

TEST_F(RatingListWindow, APlayerTypedInCyrillicJoinsTheListAndIsPrintedInUtf8)
{
    const std::vector<uint8_t> before = joined({entry("ANNA", 2100), entry("BORIS", 1900)});
    std::ofstream(directory_ / "ratings.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(before.data()), static_cast<std::streamsize>(before.size()));
    std::time_t now = std::time(nullptr);
    const std::tm today = *std::localtime(&now);
    const int year = today.tm_year + 1900;

    // F1, then "Иван" on the Russian layout by the keys a Russian user presses: Shift+B, D, F, Y.
    ASSERT_EQ(e2e::run_tool(display_, {"setxkbmap", "ru"}).status, 0);
    // A new player is rated with the current year and the list runs from the highest rating down:
    // 2026, say, falls between 2100 and 1900, which gives the zero-based index 1.
    EXPECT_EQ(choose({"F1", "shift+56", "40", "41", "29", "Return"}), "added 1 " + std::to_string(year));
    const std::string ivan = "\x88\xA2\xA0\xAD";   // Иван in code page 866
    const std::vector<uint8_t> after =
        joined({entry("ANNA", 2100), entry(ivan, static_cast<int16_t>(year)), entry("BORIS", 1900)});
    const std::string file = contents(directory_ / "ratings.dat");
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.end()), after);

    // F2 prints the three entries on one sheet; Esc leaves the list.
    EXPECT_EQ(choose({"F2", "Escape"}), "left");
    const std::string date = std::to_string(today.tm_mday) + "." + std::to_string(today.tm_mon + 1) + "." +
                             std::to_string(year);
    // Names are padded by characters, not bytes: Иван is eight bytes in UTF-8 but has ten blanks
    // after it, as ANNA has.
    const std::string expected = std::string(32, ' ') + "PAIRFALL\n\n\n" + std::string(31, ' ') + "RATING-LIST\n\n\n\n\n" +
                                 "      " + date + "\n\n\n" +
                                 "         1.ANNA          - 2100\n\n"
                                 "         2.Иван          - " + std::to_string(year) + "\n\n"
                                 "         3.BORIS         - 1900\n\n";
    EXPECT_EQ(contents(directory_ / "printer.txt"), expected);
}

}  // namespace
