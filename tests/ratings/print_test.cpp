#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "game/ratings/rating_list.h"
#include "ratings_fixture.h"

namespace {

constexpr char TITLE[] = "    LEFT PLAYER  ";
const std::string LINE_END = "\n\r";
const std::string PROMPT = " Press Enter to print next list.       ";

std::string line_ends(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += LINE_END;
    }
    return out;
}

// A sheet's heading on the fixture's date, 22 December 2026.
std::string heading()
{
    return std::string(32, ' ') + "PAIRFALL" + line_ends(3) + std::string(31, ' ') + "RATING-LIST" + line_ends(5) +
           "      22.12.2026" + line_ends(3);
}

// "Рас" in code page 866: Р is 90h (among the codes 128..159), а A0h and с E1h are not.
const std::string CYRILLIC_NAME = "\x90\xA0\xE1";

class PrintTest : public RatingsTest {
protected:
    void SetUp() override
    {
        RatingsTest::SetUp();
        machine().printer.on_send = [this](uint8_t byte) { printed += static_cast<char>(byte); };
        // Fifty entries; the first has the Cyrillic name, the rest P2 .. P50 rated 1000 - n.
        std::vector<uint8_t> file = entry(CYRILLIC_NAME, 2026);
        for (int n = 2; n <= 50; ++n) {
            const std::vector<uint8_t> one = entry("P" + std::to_string(n), static_cast<int16_t>(1000 - n * 30));
            file.insert(file.end(), one.begin(), one.end());
        }
        write_ratings(file);
        backend.on_time = [this] {
            if (row_text(24, 15, 39) == PROMPT && attribute(15, 24) == (LIST_ATTRIBUTE | BLINKING)) {
                waits_at_prompt.insert(printed.size());
            }
        };
    }

    // Entries first .. last as printed, each on its two lines.
    static std::string entries(int first, int last)
    {
        std::string out;
        for (int n = first; n <= last; ++n) {
            if (n == 1) {
                out += "         1.\x1Bm4" + CYRILLIC_NAME + std::string(10, ' ') + " - 2026" + line_ends(2);
                continue;
            }
            std::string name = "P" + std::to_string(n);
            name.resize(13, ' ');
            out += std::string(9, ' ') + std::to_string(n) + "." + name + " - " + std::to_string(1000 - n * 30) +
                   line_ends(2);
        }
        return out;
    }

    std::string printed;
    std::set<size_t> waits_at_prompt;   // how much was printed while the prompt waited
};

TEST_F(PrintTest, FiftyEntriesPrintAsTwoSheetsAndAThirdWithItsHeadingOnly)
{
    keys({KEY_F2, KEY_SPACE, KEY_ENTER, typed('x'), KEY_ENTER, KEY_ESC}, 1, 10);
    PlayerRecord record;
    ASSERT_EQ(choose(record, TITLE), RATINGS_LEFT);
    const std::string first_sheet = heading() + entries(1, 25);
    const std::string second_sheet = heading() + entries(26, 50);
    EXPECT_EQ(printed, first_sheet + second_sheet + heading());
    EXPECT_EQ(waits_at_prompt, (std::set<size_t>{first_sheet.size(), first_sheet.size() + second_sheet.size()}));
    EXPECT_NE(printed.find("         34.P34           - -20\n\r"), std::string::npos) << "a negative rating";
    // The screen is the list again, its help line back in place of the prompt.
    EXPECT_EQ(row_text(24, 15, 17), "  F1-New Player  ");

    // What the printer made of it: UTF-8, the Cyrillic letters included, the escape swallowed.
    std::ifstream in(dir.path() / "printer.txt", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("\n         1.Рас           - 2026\n"), std::string::npos);
}

TEST_F(PrintTest, EscAtThePromptEndsThePrinting)
{
    keys({KEY_F2, KEY_ESC, KEY_ESC}, 1, 10);
    PlayerRecord record;
    ASSERT_EQ(choose(record, TITLE), RATINGS_LEFT);
    EXPECT_EQ(printed, heading() + entries(1, 25));
    EXPECT_EQ(waits_at_prompt, std::set<size_t>{printed.size()});
}

TEST_F(PrintTest, APrinterThatIsNotReadyGetsTheMessageForTwoSecondsAndNothingIsPrinted)
{
    std::filesystem::create_directory(dir.path() / "printer.txt");   // a printer file that cannot be opened
    std::string message;
    uint8_t message_attribute = 0;
    backend.on_time = [&] {
        if (row_text(24, 15, 19) == " Printer not ready.") {
            message = row_text(24, 15, 19);
            message_attribute = attribute(15, 24);
        }
    };
    // Keys typed during the message are thrown away; Esc after it leaves the list.
    keys({KEY_F2, KEY_ENTER});
    keys({KEY_ESC}, 60);
    PlayerRecord record;
    ASSERT_EQ(choose(record, TITLE), RATINGS_LEFT);
    EXPECT_EQ(message, " Printer not ready.");
    EXPECT_EQ(message_attribute, LIST_ATTRIBUTE | BLINKING);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(row_text(24, 15, 17), "  F1-New Player  ");
    EXPECT_GE(backend.ticks(), 60u);
}

TEST_F(PrintTest, ARussianTitlePrintsTheRussianHeading)
{
    keys({KEY_F2, KEY_ESC, KEY_ESC}, 1, 10);
    PlayerRecord record;
    ASSERT_EQ(choose(record, "   \x88\x83\x90\x8E\x8A         "), RATINGS_LEFT);
    // РЕЙТИНГ-ЛИСТ in code page 866, after 30 spaces.
    const std::string title = std::string(30, ' ') + "\x90\x85\x89\x92\x88\x8D\x83-\x8B\x88\x91\x92";
    EXPECT_EQ(printed.substr(0, 40 + 6 + title.size()), std::string(32, ' ') + "PAIRFALL" + line_ends(3) + title);
}

}  // namespace
