// The page's reader of pairfall.ini (platform/web/ini_reader_page.cpp) takes the lines the
// desktop's takes, and names the others as it does: checked natively on files in a directory of
// the test's own. (The page writes its lines as the desktop's reader takes them.)
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ini_options.h"

namespace {

// The values read come back in the order of these rows, so values[1] is pause_label. goal_line
// alone is on by default, which lets a case tell a default that was kept from an option that
// simply stayed off.
constexpr IniRow ROWS[] = {{"remember_keys", false, ""}, {"pause_label", false, ""}, {"goal_line", true, ""}};

// values follows the order of ROWS; complaints is the whole text expected, so an extra line fails
// as surely as a lacking one.
struct Case {
    const char* what;
    std::string text;
    std::vector<bool> values;
    std::string complaints;
};

TEST(IniReaderPage, TakesTheDesktopsLinesAndNamesTheOthers)
{
    // The case with the NUL gives its length, since a string made from a bare literal would stop
    // at the NUL: 11 characters for the section line, 20 for the second with its NUL and line end,
    // 16 for the last, 47 in all. Change the text and the count must follow. The large case holds
    // a good remember_keys line, yet the option stays off: the file is passed over whole.
    const Case cases[] = {
        {"the page's own file", "[pairfall]\nremember_keys = on\npause_label = off\n", {true, false, true}, ""},
        {"comments, spaces, CR LF and another section",
         "; written by the page\r\n[leveledit]\nremember_keys = on\n[pairfall]\n  pause_label=on  # yes\r\n",
         {false, true, true}, ""},
        {"the last line wins, goal_line's default kept", "[pairfall]\npause_label = on\npause_label = off\n",
         {false, false, true}, ""},
        {"an unknown name, a bad value, no value line",
         "[pairfall]\nspeed = on\npause_label = yes\njust words\nremember_keys = on\n", {true, false, true},
         "pairfall: pairfall.ini line 2: no option speed in [pairfall]; passed over\n"
         "pairfall: pairfall.ini line 3: pause_label is on or off, not \"yes\"; passed over\n"
         "pairfall: pairfall.ini line 4: not a [section] or a name = value line; passed over\n"},
        {"no section", "remember_keys = on\n", {false, false, true}, ""},
        {"empty", "", {false, false, true}, ""},
        {"no end of line, a NUL inside", std::string("[pairfall]\nremember_keys = o\0n\npause_label = on", 47),
         {false, true, true}, "pairfall: pairfall.ini line 2: remember_keys is on or off, not \"o\"; passed over\n"},
        {"too large to be ours", "[pairfall]\nremember_keys = on\n" + std::string(70000, ';'), {false, false, true},
         "pairfall: pairfall.ini is not a configuration file; every option is off\n"},
    };
    const auto directory = std::filesystem::path(testing::TempDir()) / "ini_reader_page";
    std::filesystem::create_directories(directory);
    const auto file = directory / INI_FILE_NAME;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Binary mode and a counted write put CR LF and the NUL into the file just as the case
            // gives them.
            std::FILE* out = std::fopen(file.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(c.text.data(), 1, c.text.size(), out);
            std::fclose(out);
        }
        char* said = nullptr;
        size_t said_size = 0;
        std::FILE* complaints = open_memstream(&said, &said_size);
        const std::vector<bool> values = read_ini_section(file.c_str(), "pairfall", ROWS, "pairfall", complaints);
        // The stream's buffer and size are certain only once it is flushed or closed, so the close
        // comes before the text is copied; the buffer is then ours to free.
        std::fclose(complaints);
        std::string text(said, said_size);
        std::free(said);
        // The path is named as given; the lines name the file alone.
        for (size_t at; (at = text.find(file.string())) != std::string::npos;) {
            // The bare name is shorter than the path it replaces and does not contain it, so each
            // pass takes one occurrence away and the loop ends.
            text.replace(at, file.string().size(), INI_FILE_NAME);
        }
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(text, c.complaints);
    }
    // The last case left its file behind; it has to go before the read below can meet a missing
    // one.
    std::filesystem::remove(file);
    EXPECT_EQ(read_ini_section(file.c_str(), "pairfall", ROWS, "pairfall", stderr), (std::vector<bool>{false, false, true}))
        << "a missing file gives the defaults";
}

// The relay server's address is a word, not on or off: taken with its line, as the desktop takes
// it, and named when longer than an address can be.
TEST(IniReaderPage, TakesTheServersAddressBesideTheSwitches)
{
    constexpr IniTextRow TEXT_ROWS[] = {{"server", "localhost:7451", "", 16}};
    const auto directory = std::filesystem::path(testing::TempDir()) / "ini_reader_page_text";
    std::filesystem::create_directories(directory);
    const auto file = directory / INI_FILE_NAME;
    // line counts from 1, and 0 means that no address was taken. An address refused or absent
    // comes back empty: the reader does not put the row's localhost:7451 in its place. A server
    // line in another section is passed over without a complaint.
    const struct {
        const char* text;
        std::string server;
        int line;
        bool complained;
    } cases[] = {
        {"[pairfall]\npause_label = on\nserver = 127.0.0.1:9000  ; ours\n", "127.0.0.1:9000", 3, false},
        {"[pairfall]\nserver = relay.example.org:9000\n", "", 0, true},
        {"[leveledit]\nserver = a\n", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        {
            std::FILE* out = std::fopen(file.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fputs(c.text, out);
            std::fclose(out);
        }
        char* said = nullptr;
        size_t said_size = 0;
        std::FILE* complaints = open_memstream(&said, &said_size);
        std::vector<IniTextValue> texts;
        const std::vector<bool> values =
            read_ini_section(file.c_str(), "pairfall", ROWS, TEXT_ROWS, texts, "pairfall", complaints);
        std::fclose(complaints);
        const std::string text(said, said_size);
        std::free(said);
        // There is one entry for each text row even when the file names no server; the test stops
        // here if not, since texts[0] is read next.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].value, c.server);
        EXPECT_EQ(texts[0].line, c.line);
        // The switches must still be read when text rows are given too; only the first case turns
        // pause_label on.
        EXPECT_EQ(values[1], std::string(c.text).find("pause_label = on") != std::string::npos);
        EXPECT_EQ(text.find("server is longer") != std::string::npos, c.complained) << text;
        // A server line, even one refused for its length, must not also be reported as an unknown
        // option.
        EXPECT_EQ(text.find("no option") != std::string::npos, false) << text;
    }
}

}  // namespace
