/*
 * Checks a Printer by what it leaves on disk: the tests look at its status, or send it bytes one
 * at a time and compare the file's text. The fixture makes a directory before a test and removes
 * it with its contents afterwards. Files are read while the Printer still exists, so the expected
 * text must reach the disk without help from its destructor.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/printer/printer.h"

namespace {

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir_); }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    // A file that cannot be opened reads as an empty string, so a missing file is only noticed
    // where some text is expected.
    static std::string contents(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The process id keeps test processes running at the same time out of each other's directory.
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("printer_test_" + std::to_string(::getpid()));
};

TEST_F(PrinterTest, ReadyOnlyWhereTheFileCanBeWritten)
{
    std::filesystem::create_directories(dir_ / "a_directory");
    struct Case {
        std::string path;
        uint8_t status;
    };
    const Case cases[] = {
        {path("printer.txt"), Printer::STATUS_READY},
        {path("no_such_dir/printer.txt"), Printer::STATUS_NOT_READY},
        {path("a_directory"), Printer::STATUS_NOT_READY},
    };
    for (const Case& c : cases) {
        Printer printer(c.path);
        EXPECT_EQ(printer.status(), c.status) << c.path;
    }
}

TEST_F(PrinterTest, BytesArriveAsUtf8Lines)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string text;
    };
    constexpr uint8_t LF = 10;
    constexpr uint8_t CR = 13;
    constexpr uint8_t ESC = 27;
    // The byte 0x90 is 144, inside 128..159: it is dropped at first, prints as Р after ESC m 4 and
    // is dropped again after ESC m 0. The mode may come as the character '4' or as the number 4.
    const Case cases[] = {
        {"a line end is LF CR", {'P', 'A', LF, CR, 'B', LF, CR}, "PA\nB\n"},
        {"CR alone is dropped", {'A', CR, 'B'}, "AB"},
        {"other controls are dropped", {'A', 0, 7, 9, 12, 127, 'B'}, "AB"},
        {"Cyrillic from 160 prints as it is", {0xAF, 0xE0, 0xA8, 0xF1}, "приё"},
        {"box drawing", {0xC9, 0xCD, 0xBB}, "╔═╗"},
        {"128..159 are control codes at first", {0x90, 0x9F, 'x'}, "x"},
        {"ESC m 4 prints them", {ESC, 'm', '4', 0x90, 0x80, 0x9F}, "РАЯ"},
        {"ESC m 4 as a number", {ESC, 'm', 4, 0x91}, "С"},
        {"ESC m 0 takes them back", {ESC, 'm', '4', 0x90, ESC, 'm', '0', 0x90, 'y'}, "Рy"},
        {"the printout's name", {'9', '.', ESC, 'm', '4', 0x8F, 0xA5, 0xE2, 0xEF, ' ', '-', ' ', '5'},
         "9.Петя - 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("printer.txt");
        // The cases share one file name and the printer appends, so the previous case's text would
        // otherwise stand before this one's.
        std::filesystem::remove(file);
        Printer printer(file);
        for (uint8_t byte : c.bytes) {
            printer.send(byte);
        }
        EXPECT_EQ(contents(file), c.text);
    }
}

TEST_F(PrinterTest, SentBytesAreOnDiskAtOnceAndAppended)
{
    const std::string file = path("printer.txt");
    {
        // The unnamed stream closes at the end of this statement, which puts the line on disk
        // before the printer opens the file.
        std::ofstream(file) << "before\n";
    }
    Printer printer(file);
    ASSERT_EQ(printer.status(), Printer::STATUS_READY);
    EXPECT_EQ(contents(file), "before\n");
    printer.send('O');
    EXPECT_EQ(contents(file), "before\nO");
    printer.send('K');
    EXPECT_EQ(contents(file), "before\nOK");
}

}   // namespace
