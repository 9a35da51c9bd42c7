// The options a recording keeps: each option of pairfall.ini that changes play at the bit the
// recordings made so far hold it in, and a network match with all of them at their defaults.
#include "game/replay/play_options.h"

#include <gtest/gtest.h>

#include <string>

#include "game/options/options.h"
#include "tests/support/temp_dir.h"

namespace {

// The bit number belongs to the format of files already written, so a row's number must stay as it
// is even when the options are put in another order.
struct KeptBit {
    const char* name;   // in pairfall.ini
    int bit;            // in a recording
};
// As the recordings of tests/replays and every player's last-match.pfr hold them.
constexpr KeptBit KEPT_BITS[] = {
    {"remember_keys", 0}, {"key_names", 1},        {"independent_repeat", 2}, {"pause_label", 3},
    {"readable_colours", 4}, {"confirm_close", 5}, {"steady_goal_line", 6},
};

TEST(PlayOptions, EachOptionOfTheFileIsRecordedAtItsOwnBitAndReplaysAsItWas)
{
    for (const KeptBit& kept : KEPT_BITS) {
        TempDir dir;
        // Only one option is named in the file, and the others stay at their defaults. The exact
        // comparison below therefore also needs each other option to be off by default: for
        // pause_label at bit 3 the word must be 8, with no other bit set.
        const std::string line = "[pairfall]\n" + std::string(kept.name) + " = on\n";
        dir.write(INI_FILE_NAME, {line.begin(), line.end()});
        Options chosen;
        read_game_ini(chosen);
        const uint32_t bits = play_options_of(chosen);
        EXPECT_EQ(bits, 1u << kept.bit) << kept.name;
        EXPECT_TRUE(play_options_valid(bits)) << kept.name;
        // The bits go into fresh options, not into chosen, so that what is read back comes from
        // the word alone.
        Options replayed;
        apply_play_options(bits, replayed);
        EXPECT_EQ(play_options_of(replayed), bits) << kept.name;
    }
    // The loop above visits only the rows listed here. Without this count, an option added to the
    // ini table would go untested.
    EXPECT_EQ(game_ini_options().size(), std::size(KEPT_BITS)) << "a new option needs its bit here";
}

TEST(PlayOptions, EachRowsDefaultIsItsFieldsInitialiser)
{
    const Options defaults;
    // A default is stated twice, in the option's row and in the initialiser of the field that the
    // row points at. The two must be changed together.
    for (const IniOption<Options>& option : game_ini_options()) {
        EXPECT_EQ(defaults.*option.field, option.row.default_on) << option.row.name;
    }
}

TEST(PlayOptions, ANetworkMatchPlaysWithEveryRecordedOptionAtItsDefaultAndKeepsTheRest)
{
    Options own;
    // With each option on, a reset that misses one whose default is off shows up below.
    for (const IniOption<Options>& option : game_ini_options()) {
        own.*option.field = true;
    }
    own.computer = ComputerSide::LEFT;
    own.strength = 5;
    own.rated_against_computer = true;
    own.here = true;
    own.record_file = "match.pfr";
    own.net_role = NetRole::JOIN;
    own.net_host = "127.0.0.1";
    own.net_port = 7451;
    // If no bit were set before the reset, the comparison of bits after it could prove nothing.
    ASSERT_NE(play_options_of(own), 0u);

    Options shared = own;
    reset_play_options(shared);
    EXPECT_EQ(play_options_of(shared), play_options_of(Options{}));
    for (const IniOption<Options>& option : game_ini_options()) {
        EXPECT_EQ(shared.*option.field, option.row.default_on) << option.row.name;
    }
    // The computer's side, its strength and the rating have no bit among KEPT_BITS, yet the reset
    // must clear them as well. What concerns only this machine, such as the record file and the
    // connection, must come through unchanged.
    EXPECT_EQ(shared.computer, ComputerSide::NONE);
    EXPECT_EQ(shared.strength, Options{}.strength);
    EXPECT_FALSE(shared.rated_against_computer);
    EXPECT_TRUE(shared.here);
    EXPECT_EQ(shared.record_file, own.record_file);
    EXPECT_EQ(shared.net_role, own.net_role);
    EXPECT_EQ(shared.net_host, own.net_host);
    EXPECT_EQ(shared.net_port, own.net_port);
}

}  // namespace
