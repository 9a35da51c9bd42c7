/*
 * Runs an ini option reader and writer against a table of three booleans. A typical test makes a
 * temporary directory the working directory, writes a small file there, puts the table's defaults
 * into a Choice, reads one section into it and compares both the fields and the complaint text.
 * Complaints go to standard error unless a stream is passed, so they are captured around the read
 * alone. The writing side is checked by reading its text back and by showing that an existing file
 * is left as it was.
 */
#include "common/ini_options.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/temp_dir.h"

namespace {

// All three start false, even kept, whose default in TABLE is true. A kept that ends true without
// a line in the file therefore shows that the table's defaults were put in.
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

// The stream is a temporary, so it is closed and its text written out when the statement ends,
// before a reader opens the file.
void write_text(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

// A missing file and an empty one both give an empty string: the insertion then only sets a fail
// flag on the string stream, which is not looked at.
std::string read_text(const std::string& name)
{
    std::ostringstream text;
    text << std::ifstream(name).rdbuf();
    return text.str();
}

struct Case {
    const char* file;
    bool fast, loud, kept;
    // It is looked for anywhere in the output, so a case may give just the telling part of the
    // line.
    const char* complaint;   // what standard error must hold, empty when nothing
};

class IniReading : public ::testing::TestWithParam<Case> {};

TEST_P(IniReading, GivesTheSectionsValuesAndNamesEveryBadLine)
{
    const Case& c = GetParam();
    TempDir dir;
    write_text("test.ini", c.file);
    Choice choice;
    // Cases that expect kept to be true without naming it rely on this call.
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
        // The search alone would pass with further complaints around the expected one; counting
        // newlines holds the output to a single line.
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

// Having no file is an ordinary state and stays silent, unlike a directory or another unreadable
// thing under that name, which gets one line.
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
    // The long line is only a comment, and fast = on stands before it in good form. That fast
    // still ends false shows the file of about 100,000 bytes is refused as a whole, not read up to
    // some limit.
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

// Whatever stands in the file's place, the reading ends by itself with one line and every option
// off. It runs in a child, so that a reader that waits (a pipe's open waits for a writer) fails
// the case instead of holding the suite.
TEST(IniFile, APipeOrALinkToNothingGivesDefaultsWithOneLine)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo("pipe.ini", 0644), 0);
    std::filesystem::create_symlink("nowhere.ini", "dangling.ini");
    std::filesystem::create_symlink("loop-b.ini", "loop-a.ini");
    std::filesystem::create_symlink("loop-a.ini", "loop-b.ini");
    for (const char* name : {"pipe.ini", "dangling.ini", "loop-a.ini"}) {
        // The child gets a copy of whatever is still buffered, so the buffer is emptied before the
        // fork.
        std::fflush(stderr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Starting from true means fast and loud can end false only if something really set
            // them.
            Choice choice{true, true, true};
            set_ini_defaults<Choice>(TABLE, choice);
            // Mode "w" empties the file, so each name is judged on its own complaint and not on
            // the one before.
            std::FILE* complaints = std::fopen("complaints.txt", "w");
            read_ini_options<Choice>(name, "game", TABLE, "prog", choice, complaints);
            // _exit flushes no stdio buffers; without this close the parent could find the file
            // empty.
            std::fclose(complaints);
            ::_exit(!choice.fast && !choice.loud && choice.kept ? 0 : 3);
        }
        int status = 0;
        pid_t ended = 0;
        // With WNOHANG, waitpid gives 0 while the child still runs. 500 polls of 10 ms allow it
        // about 5 seconds.
        for (int waited_ms = 0; waited_ms < 5000 && ended == 0; waited_ms += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ended = ::waitpid(child, &status, WNOHANG);
        }
        // The child is killed and then waited for, so that no process is left behind when the loop
        // goes on to the next name.
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << name << ": the reading waits";
            continue;
        }
        // The exit status means something only after a normal exit, so that is asked first. Status
        // 3 is the child's sign that the options were wrong.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
        const std::string complaints = read_text("complaints.txt");
        EXPECT_EQ(complaints, std::string("prog: ") + name + " is not a configuration file; every option is off\n");
    }
}

// A line longer than the reader takes at once is one line: it is named, and the lines after it
// keep their numbers.
TEST(IniFile, ALongLineIsOneLineAndTheNextKeepTheirNumbers)
{
    TempDir dir;
    write_text("long.ini", "[game]\nloud = on ; " + std::string(1000, 'x') + "\nspeedy = on\nfast = on\n");
    Choice choice;
    set_ini_defaults<Choice>(TABLE, choice);
    ::testing::internal::CaptureStderr();
    read_ini_options<Choice>("long.ini", "game", TABLE, "prog", choice);
    const std::string complaints = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(complaints, "prog: long.ini line 2: longer than a line of ours can be; passed over\n"
                          "prog: long.ini line 3: no option speedy in [game]; passed over\n");
    // The long line begins with a well-formed loud = on, yet nothing of it is taken.
    EXPECT_FALSE(choice.loud);
    EXPECT_TRUE(choice.fast);

    // Lines that just fill the reader's buffer (200 bytes, the newline or the file's end taking
    // the last) are whole ones.
    const std::string filling = ";" + std::string(198, 'y');
    // The filling is 199 characters and stands here twice, once closed by a newline and once by
    // the end of the file. Taking fast from between them shows the reader is still in step after
    // the first.
    write_text("full.ini", "[game]\n" + filling + "\nfast = on\n" + filling);
    Choice full;
    set_ini_defaults<Choice>(TABLE, full);
    ::testing::internal::CaptureStderr();
    read_ini_options<Choice>("full.ini", "game", TABLE, "prog", full);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(full.fast);
}

TEST(IniFile, WrittenTextReadsBackAsTheDefaults)
{
    TempDir dir;
    const std::vector<IniRow> rows = ini_rows<Choice>(TABLE);
    ASSERT_TRUE(write_file_if_missing("new.ini", ini_section_text("game", rows)));
    EXPECT_EQ(read_text("new.ini"), "[game]\n; faster\nfast = off\n; louder\nloud = off\n; on unless switched off\n"
                                    "kept = on\n");
    // Each field starts as the opposite of its default and set_ini_defaults is not called, so the
    // right values can come only from the file just written.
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
