/*
 * Checks how command line words become game options and what follows from them for a computer
 * player. Words go through parse_command_line into an Options, and options_conflict then judges
 * flags that are each fine alone. From the same Options come the wells the computer plays, whether
 * the sitting is rated, and the bits a recording keeps, which must turn back into equal options.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/computer/computer_seats.h"
#include "game/options/options.h"
#include "game/replay/play_options.h"

namespace {

// One command line without the program's name, and what must come of it. The last three fields are
// compared only when the result is RUN; in refused cases they are mere fillers.
struct Case {
    std::vector<std::string> arguments;
    CommandLineResult result;
    ComputerSide computer;
    int strength;
    bool rated;
};

class GameFlagsTest : public testing::TestWithParam<Case> {};

TEST_P(GameFlagsTest, TakeTheSideTheStrengthAndTheRatingAndRefuseTheRest)
{
    const Case& c = GetParam();
    // The first word stands for the program's own name, as in a real argv.
    std::vector<std::string> words = {"pairfall"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    // The pointers lead into the strings of words, so words must be complete before this loop and
    // must not grow after it: a reallocation would leave argv pointing at freed text.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    Options chosen;
    testing::internal::CaptureStderr();
    const CommandLineResult result =
        parse_command_line("pairfall", "", game_flags(), static_cast<int>(argv.size()), argv.data(), chosen);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result);
    // Both directions are held: a refusal must say something on standard error, and an accepted
    // line must say nothing.
    EXPECT_EQ(error.empty(), c.result == CommandLineResult::RUN) << error;
    if (c.result == CommandLineResult::RUN) {
        EXPECT_EQ(chosen.computer, c.computer);
        EXPECT_EQ(chosen.strength, c.strength);
        EXPECT_EQ(chosen.rated_against_computer, c.rated);
    }
}

constexpr CommandLineResult RUN = CommandLineResult::RUN, BAD = CommandLineResult::BAD;
// The first row gives the defaults: no computer, strength 3, unrated. Strengths 0 and 6 lie just
// outside the accepted 1 to 5, and 33 begins with a digit that would pass alone, so the whole word
// has to be judged. The flag --rated takes no value, so --rated=yes is refused.
INSTANTIATE_TEST_SUITE_P(
    Arguments, GameFlagsTest,
    testing::Values(Case{{}, RUN, ComputerSide::NONE, 3, false},
                    Case{{"--computer", "right"}, RUN, ComputerSide::RIGHT, 3, false},
                    Case{{"--computer=left", "--strength=1", "--rated"}, RUN, ComputerSide::LEFT, 1, true},
                    Case{{"--strength", "5", "--computer", "both"}, RUN, ComputerSide::BOTH, 5, false},
                    Case{{"--computer", "middle"}, BAD, ComputerSide::NONE, 3, false},
                    Case{{"--computer"}, BAD, ComputerSide::NONE, 3, false},
                    Case{{"--strength", "0"}, BAD, ComputerSide::NONE, 3, false},
                    Case{{"--strength", "6"}, BAD, ComputerSide::NONE, 3, false},
                    Case{{"--strength", "33"}, BAD, ComputerSide::NONE, 3, false},
                    Case{{"--rated=yes"}, BAD, ComputerSide::NONE, 3, false}));

TEST(GameFlagsTest, TheComputerDoesNotGoWithAReplay)
{
    Options chosen;
    // The replay alone must pass first, so that the conflict below can come only from the
    // computer.
    chosen.replay_file = "a.pfr";
    EXPECT_EQ(options_conflict(chosen), "");
    chosen.computer = ComputerSide::RIGHT;
    EXPECT_NE(options_conflict(chosen), "");
}

// Flags that each make sense alone but not together: the pair is named in one line, in either order.
TEST(GameFlagsTest, PairsThatDoNotGoTogetherAreRefused)
{
    struct Pair {
        std::vector<std::string> arguments;
        std::string conflict;   // empty: they go together
    };
    const std::string HOST_AND_JOIN = "--host and --join do not go together: one machine hosts, the other joins";
    const std::string RATED_REPLAY = "--rated does not go with --replay: a recording plays with its own";
    const Pair pairs[] = {
        {{"--host", "--join", "there"}, HOST_AND_JOIN},
        {{"--join", "there:7000", "--host", "7001"}, HOST_AND_JOIN},
        {{"--rated", "--replay", "a.pfr"}, RATED_REPLAY},
        {{"--replay=a.pfr", "--rated"}, RATED_REPLAY},
        {{"--host", "7001"}, ""},
        {{"--join", "there"}, ""},
        {{"--replay", "a.pfr", "--verify"}, ""},
        {{"--computer", "left", "--rated"}, ""},
    };
    for (const Pair& pair : pairs) {
        std::vector<std::string> words = {"pairfall"};
        words.insert(words.end(), pair.arguments.begin(), pair.arguments.end());
        // Reads two words after the program's name, so every pair needs at least two arguments; a
        // row with a single one would read past the end.
        SCOPED_TRACE(words[1] + " " + words[2]);
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        Options chosen;
        // The parser accepts even the pairs that clash. Only options_conflict refuses them, so a
        // caller has to ask it after a successful parse.
        ASSERT_EQ(parse_command_line("pairfall", "", game_flags(), static_cast<int>(argv.size()), argv.data(), chosen),
                  CommandLineResult::RUN);
        EXPECT_EQ(options_conflict(chosen), pair.conflict);
    }
}

TEST(ComputerSidesTest, NameTheWellsTheComputerPlays)
{
    // Player 0 has the left well and player 1 the right one.
    const auto plays = [](ComputerSide side, int player) {
        Options chosen;
        chosen.computer = side;
        return computer_plays(chosen, player);
    };
    EXPECT_FALSE(plays(ComputerSide::NONE, 0) || plays(ComputerSide::NONE, 1));
    EXPECT_TRUE(plays(ComputerSide::LEFT, 0) && !plays(ComputerSide::LEFT, 1));
    EXPECT_TRUE(!plays(ComputerSide::RIGHT, 0) && plays(ComputerSide::RIGHT, 1));
    EXPECT_TRUE(plays(ComputerSide::BOTH, 0) && plays(ComputerSide::BOTH, 1));
}

TEST(ComputerSittingTest, IsRatedOnlyWhenAskedAndNeverWhenTheComputerPlaysItself)
{
    Options chosen;
    chosen.computer = ComputerSide::RIGHT;
    EXPECT_FALSE(computer_seats(chosen).rated);
    chosen.rated_against_computer = true;
    EXPECT_TRUE(computer_seats(chosen).rated);
    // The wish for a rating is still set here; the computer at both wells overrules it.
    chosen.computer = ComputerSide::BOTH;
    EXPECT_FALSE(computer_seats(chosen).rated);
    char name[14];
    computer_name(4, name);
    // All 14 bytes are compared, the ten of "Computer 4" and four zeros, so the rest of the field
    // must be cleared and not left as it was.
    EXPECT_EQ(std::string(name, 14), std::string("Computer 4\0\0\0\0", 14));
}

}  // namespace

namespace {

TEST(PlayOptionsTest, KeepTheComputersSittingForARecordingAndRefuseBitsNoRunWrites)
{
    Options chosen;
    EXPECT_EQ(play_options_of(chosen), 0u);
    // Strength and rating mean something only with a computer side, so they must leave the bits at
    // 0 and not make a recording between two people look different.
    chosen.strength = 5;   // without the computer nothing of it is kept
    chosen.rated_against_computer = true;
    EXPECT_EQ(play_options_of(chosen), 0u);
    // Goes through every side, strength and rating. Each combination is turned into bits, which
    // must be valid, and then into a fresh Options, so the values compared cannot be left over
    // from the one that was packed.
    for (const ComputerSide side : {ComputerSide::LEFT, ComputerSide::RIGHT, ComputerSide::BOTH}) {
        for (int strength = WEAKEST_STRENGTH; strength <= STRONGEST_STRENGTH; ++strength) {
            for (const bool rated : {false, true}) {
                Options played;
                played.computer = side;
                played.strength = strength;
                played.rated_against_computer = rated;
                played.confirm_close = true;
                const uint32_t bits = play_options_of(played);
                ASSERT_TRUE(play_options_valid(bits)) << bits;
                Options back;
                apply_play_options(bits, back);
                EXPECT_EQ(back.computer, side);
                EXPECT_EQ(back.strength, strength);
                EXPECT_EQ(back.rated_against_computer, rated);
                EXPECT_TRUE(back.confirm_close);
            }
        }
    }
    EXPECT_TRUE(play_options_valid(0));
    // No computer but a strength or a rating; strengths 0, 6 and 7; a bit past the known ones.
    for (const uint32_t bits : {0x0400u, 0x2000u, 0x0100u, 0x1900u, 0x1D00u, 0x4000u, 0x80000600u}) {
        // The strength counts in steps of 0x0400: 0x1900 is a side, 0x0100, with 0x1800, six
        // steps, and 0x1D00 is the same side with seven. In 0x80000600 the low part is a side with
        // strength 1, so only the top bit makes it invalid.
        EXPECT_FALSE(play_options_valid(bits)) << bits;
    }
}

}  // namespace
