#include "common/ini_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace {

struct Choice {
    bool fast = false;
    bool loud = false;
    bool kept = false;
};

constexpr IniOption<Choice> TABLE[] = {
    {{"fast", false, "faster"}, &Choice::fast},
    {{"loud", false, "louder"}, &Choice::loud},
    {{"kept", true, "on unless switched off"}, &Choice::kept},
};

void write_text(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

std::string read_text(const std::string& name)
{
    std::ostringstream text;
    text << std::ifstream(name).rdbuf();
    return text.str();
}

struct Case {
    const char* file;
    bool fast, loud, kept;
    const char* complaint;   // what standard error must hold, empty when nothing
};

class IniReading : public ::testing::TestWithParam<Case> {};

TEST_P(IniReading, GivesTheSectionsValuesAndNamesEveryBadLine)
{
    const Case& c = GetParam();
    TempDir dir;
    write_text("test.ini", c.file);
    Choice choice;
    set_ini_defaults<Choice>(TABLE, choice);
    ::testing::internal::CaptureStderr();
    read_ini_options<Choice>("test.ini", "game", TABLE, "prog", choice);
    const std::string complaints = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(choice.fast, c.fast);
    EXPECT_EQ(choice.loud, c.loud);
    EXPECT_EQ(choice.kept, c.kept);
    if (*c.complaint == 0) {
        EXPECT_EQ(complaints, "");
    } else {
        EXPECT_NE(complaints.find(c.complaint), std::string::npos) << complaints;
        EXPECT_EQ(std::count(complaints.begin(), complaints.end(), '\n'), 1) << complaints;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, IniReading,
    ::testing::Values(Case{"", false, false, true, ""},
                      Case{"[game]\nfast = on\nkept = off\n", true, false, false, ""},
                      Case{"; comment\n[game]\n# another\nloud=on ; inline\n", false, true, true, ""},
                      // Another program's section is not ours to judge.
                      Case{"[other]\nfast = on\nnonsense = 7\n[game]\nloud = on\n", false, true, true, ""},
                      Case{"[game]\nfast = on\nspeedy = on\n", true, false, true, "prog: test.ini line 3: no option speedy"},
                      Case{"[game]\nfast = yes\nloud = on\n", false, true, true, "line 2: fast is on or off, not \"yes\""},
                      Case{"[game]\nfast = on\nthis line is wrong\nloud = on\n", true, true, true,
                           "line 3: not a [section] or a name = value line"},
                      Case{"[game\nfast = on\n", false, false, true, "line 1: not a [section]"},
                      Case{"\x01\x02\xff\xfe\n", false, false, true, "line 1:"}),
    [](const ::testing::TestParamInfo<Case>& info) { return "File" + std::to_string(info.index); });

TEST(IniFile, MissingFileGivesDefaultsWithoutAWord)
{
    TempDir dir;
    Choice choice;
    set_ini_defaults<Choice>(TABLE, choice);
    ::testing::internal::CaptureStderr();
    read_ini_options<Choice>("absent.ini", "game", TABLE, "prog", choice);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(choice.fast);
    EXPECT_TRUE(choice.kept);
}

TEST(IniFile, DirectoryOrHugeFileGivesDefaultsWithOneLine)
{
    TempDir dir;
    std::filesystem::create_directory("dir.ini");
    write_text("huge.ini", "[game]\nfast = on\n" + std::string(100'000, ';') + "\n");
    for (const char* name : {"dir.ini", "huge.ini"}) {
        Choice choice;
        ::testing::internal::CaptureStderr();
        read_ini_options<Choice>(name, "game", TABLE, "prog", choice);
        const std::string complaints = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(choice.fast) << name;
        EXPECT_EQ(std::count(complaints.begin(), complaints.end(), '\n'), 1) << complaints;
    }
}

TEST(IniFile, WrittenTextReadsBackAsTheDefaults)
{
    TempDir dir;
    const std::vector<IniRow> rows = ini_rows<Choice>(TABLE);
    ASSERT_TRUE(write_file_if_missing("new.ini", ini_section_text("game", rows)));
    EXPECT_EQ(read_text("new.ini"), "[game]\n; faster\nfast = off\n; louder\nloud = off\n; on unless switched off\n"
                                    "kept = on\n");
    Choice choice{true, true, false};
    ::testing::internal::CaptureStderr();
    read_ini_options<Choice>("new.ini", "game", TABLE, "prog", choice);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(choice.fast);
    EXPECT_FALSE(choice.loud);
    EXPECT_TRUE(choice.kept);
}

TEST(IniFile, AnExistingFileIsNeverRewritten)
{
    TempDir dir;
    write_text("mine.ini", "my own lines\n");
    EXPECT_FALSE(write_file_if_missing("mine.ini", "[game]\n"));
    EXPECT_EQ(read_text("mine.ini"), "my own lines\n");
    // Nor is a temporary file left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

}  // namespace
