/*
 * Runs parse_command_line over two small flag tables and checks the result, the options it fills
 * in and the text it prints. Each table entry gives a flag, the name of its value, its help text
 * and a function that stores the value and returns false to refuse it. The cases build an argument
 * list from strings, capture the output streams around the call, and compare options only when the
 * result is RUN. The help cases compare the printed list itself, whose lines come from the same
 * tables.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TestOptions {
    bool quiet = false;
    std::string file;
    int speed = 1;
};

constexpr Flag<TestOptions> FLAGS[] = {
    {"--quiet", "", "no sound",
     [](TestOptions& options, std::string_view) {
         options.quiet = true;
         return true;
     }},
    {"--record", "FILE", "record into FILE",
     [](TestOptions& options, std::string_view value) {
         // The assignment copies the text, so the options do not depend on the argument list
         // staying alive.
         options.file = value;
         return !value.empty();
     }},
    {"--speed", "N", "1 to 9",
     [](TestOptions& options, std::string_view value) {
         // The length is tested first, so value[0] is never read from an empty view. "4" passes
         // and is stored as '4' - '0' = 4; "10" fails on its length alone.
         if (value.size() != 1 || value[0] < '1' || value[0] > '9') {
             return false;
         }
         options.speed = value[0] - '0';
         return true;
     }},
};

struct Case {
    std::vector<std::string> arguments;
    CommandLineResult result;
    bool quiet;
    std::string file;
    int speed;
    std::string error;   // what standard error says, in part
};

class CommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, TakesWhatTheTableDeclaresAndNamesWhatItRefuses)
{
    const Case& c = GetParam();
    std::vector<std::string> words = {"game"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    // These pointers lead into the strings held by words, so words must be complete before the
    // loop and must not grow afterwards. The program's name counts too: {"--speed", "10"} makes an
    // argument count of 3.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    TestOptions options;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const CommandLineResult result =
        parse_command_line<TestOptions>("game", "A game.", FLAGS, static_cast<int>(argv.size()), argv.data(), options);
    const std::string error = testing::internal::GetCapturedStderr();
    // Fetching the text is what ends the capture, and gtest allows only one capture of a stream at
    // a time, so this is needed although the text is dropped.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.result);
    // The quiet, file and speed columns count only in rows that expect RUN; in the other rows they
    // merely fill their place.
    if (c.result == CommandLineResult::RUN) {
        EXPECT_EQ(options.quiet, c.quiet);
        EXPECT_EQ(options.file, c.file);
        EXPECT_EQ(options.speed, c.speed);
        EXPECT_EQ(error, "");
    } else {
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refusal must take exactly one line on standard error, and a row that expects no
        // message must leave it silent.
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), c.error.empty() ? 0 : 1) << error;
    }
}

// The rows cover a value joined by '=' and one given as the next argument, then each kind of
// refusal. "--loud" alone is BAD, yet after "--help" or "-h" the result is ANSWERED, so the
// unknown argument behind them does not turn the answer into a refusal.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(Case{{}, CommandLineResult::RUN, false, "", 1, ""},
                    Case{{"--quiet", "--record", "a.pfr", "--speed=4"}, CommandLineResult::RUN, true, "a.pfr", 4, ""},
                    Case{{"--record=b.pfr", "--speed", "9"}, CommandLineResult::RUN, false, "b.pfr", 9, ""},
                    Case{{"--loud"}, CommandLineResult::BAD, false, "", 1, "game: unknown argument --loud"},
                    Case{{"quiet"}, CommandLineResult::BAD, false, "", 1, "unknown argument quiet"},
                    Case{{"--record"}, CommandLineResult::BAD, false, "", 1, "game: --record needs FILE"},
                    Case{{"--quiet=yes"}, CommandLineResult::BAD, false, "", 1, "--quiet takes no value"},
                    Case{{"--speed", "10"}, CommandLineResult::BAD, false, "", 1, "--speed does not take \"10\""},
                    Case{{"--record="}, CommandLineResult::BAD, false, "", 1, "--record does not take \"\""},
                    Case{{"--help", "--loud"}, CommandLineResult::ANSWERED, false, "", 1, ""},
                    Case{{"-h", "--loud"}, CommandLineResult::ANSWERED, false, "", 1, ""},
                    Case{{"--version"}, CommandLineResult::ANSWERED, false, "", 1, ""}));

TEST(CommandLineHelp, ListsEveryFlagWithItsValueAndTheCommonOnes)
{
    std::vector<std::string> words = {"game", "--help"};
    std::vector<char*> argv = {words[0].data(), words[1].data()};
    TestOptions options;
    testing::internal::CaptureStdout();
    parse_command_line<TestOptions>("game", "A game.", FLAGS, 2, argv.data(), options);
    const std::string help = testing::internal::GetCapturedStdout();
    // The help texts line up behind the longest flag with its value: "--record FILE" is 13
    // characters and two spaces follow, so "--quiet", with 7, is followed by 8.
    EXPECT_EQ(help,
              "usage: game [OPTION]...\nA game.\n\n"
              "  --quiet        no sound\n"
              "  --record FILE  record into FILE\n"
              "  --speed N      1 to 9\n"
              "  --help         this list\n"
              "  --version      the version\n");
}

// A flag whose value may be left out: "--host" alone, "--host 8000", "--host=8000"; a next argument
// that is a flag of its own is no value.
struct HostOptions {
    bool hosting = false;
    std::string port = "default";
    bool quiet = false;
};

constexpr Flag<HostOptions> HOST_FLAGS[] = {
    {"--host", "PORT", "host on PORT",
     [](HostOptions& options, std::string_view value) {
         // An empty value means the flag stood alone: hosting is switched on and the port keeps
         // its default.
         options.hosting = true;
         if (!value.empty()) {
             options.port = value;
         }
         // An empty view has no character to object to, so the flag alone is accepted, while "x1"
         // is refused at its first character. The port is stored before this check, so options are
         // worth reading only after RUN.
         return value.find_first_not_of("0123456789") == std::string_view::npos;
     },
     {},
     true},
    {"--quiet", "", "no sound",
     [](HostOptions& options, std::string_view) {
         options.quiet = true;
         return true;
     }},
};

TEST(CommandLineOptionalValue, TakesTheValueWhenThereIsOneAndTheFlagAloneOtherwise)
{
    struct OptionalCase {
        std::vector<std::string> arguments;
        CommandLineResult result;
        std::string port;
        bool quiet;
    };
    // "--quiet" after "--host" is taken as a flag, so the port stays "default" and quiet becomes
    // true. "x1" is taken as the value and then refused by the table's function. In the last row
    // "8000" is the one value the flag takes, which leaves "9000" as an argument of its own.
    const OptionalCase cases[] = {
        {{"--host"}, CommandLineResult::RUN, "default", false},
        {{"--host", "8000"}, CommandLineResult::RUN, "8000", false},
        {{"--host=8000"}, CommandLineResult::RUN, "8000", false},
        {{"--host", "--quiet"}, CommandLineResult::RUN, "default", true},
        {{"--host", "x1"}, CommandLineResult::BAD, "", false},
        {{"--host", "8000", "9000"}, CommandLineResult::BAD, "", false},
    };
    for (const OptionalCase& c : cases) {
        std::vector<std::string> words = {"game"};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        HostOptions options;
        testing::internal::CaptureStderr();
        const CommandLineResult result = parse_command_line<HostOptions>("game", "A game.", HOST_FLAGS,
                                                                         static_cast<int>(argv.size()), argv.data(), options);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result) << words.size();
        if (c.result == CommandLineResult::RUN) {
            EXPECT_TRUE(options.hosting);
            EXPECT_EQ(options.port, c.port);
            EXPECT_EQ(options.quiet, c.quiet);
        }
    }
    std::vector<std::string> words = {"game", "--help"};
    std::vector<char*> argv = {words[0].data(), words[1].data()};
    HostOptions options;
    testing::internal::CaptureStdout();
    parse_command_line<HostOptions>("game", "A game.", HOST_FLAGS, 2, argv.data(), options);
    // Only this line of the list is looked for; the full layout is compared in the help case
    // above.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("  --host [PORT]  host on PORT\n"), std::string::npos)
        << "the value in brackets";
}

TEST(CommandLineHelp, EndsWithWhatTheProgramAddsAfterTheFlags)
{
    std::vector<std::string> words = {"game", "--help"};
    std::vector<char*> argv = {words[0].data(), words[1].data()};
    TestOptions options;
    testing::internal::CaptureStdout();
    parse_command_line<TestOptions>("game", "A game.", FLAGS, 2, argv.data(), options, "\nOptions: fast\n");
    const std::string help = testing::internal::GetCapturedStdout();
    const std::string tail = "  --version      the version\n\nOptions: fast\n";
    // The sizes are unsigned, so a help text shorter than the tail would wrap the subtraction
    // below, and substr would throw instead of failing the check.
    ASSERT_GE(help.size(), tail.size());
    EXPECT_EQ(help.substr(help.size() - tail.size()), tail);
}

}  // namespace
