#include "common/play_directory.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// An installed tree as cmake --install lays it out under some prefix: the programs in games/, the
// data in share/pairfall.
class InstalledTree : public ::testing::Test {
protected:
    fs::path program() const { return dir.path() / "prefix/games/pairfall"; }
    fs::path data() const { return dir.path() / "prefix/share/pairfall"; }
    fs::path player() const { return dir.path() / "home/.local/share/pairfall"; }
    void install() const
    {
        put(program(), "the program");
        put(data() / "level.dat", "installed levels");
        put(data() / "prim.pic", "installed pictures");
    }

    TempDir dir;
};

TEST_F(InstalledTree, TheDataDirectoryIsFoundBesideTheProgramOnlyWhereItHoldsTheLevels)
{
    EXPECT_EQ(installed_data_directory(program()), fs::path()) << "nothing installed yet";
    install();
    EXPECT_EQ(installed_data_directory(program()), data());
    // As the build tree has it: the program in a folder of its own, no share/pairfall beside.
    put(dir.path() / "build/game/pairfall", "the program");
    put(dir.path() / "build/data/level.dat", "built levels");
    EXPECT_EQ(installed_data_directory(dir.path() / "build/game/pairfall"), fs::path());
    // A directory where the levels should be is no installed set.
    fs::remove(data() / "level.dat");
    fs::create_directory(data() / "level.dat");
    EXPECT_EQ(installed_data_directory(program()), fs::path());
}

TEST(PlayerDirectory, FollowsTheBaseDirectoryRules)
{
    struct Case {
        const char* xdg_data_home;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data", "/home/ann", "/data/pairfall"},
        {nullptr, "/home/ann", "/home/ann/.local/share/pairfall"},
        {"", "/home/ann", "/home/ann/.local/share/pairfall"},
        // A relative XDG_DATA_HOME is ignored: it would depend on where the program was started.
        {"data", "/home/ann", "/home/ann/.local/share/pairfall"},
        {"/data", nullptr, "/data/pairfall"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {"", "home", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg_data_home ? c.xdg_data_home : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(player_directory(c.xdg_data_home, c.home), fs::path(c.expected));
    }
}

TEST_F(InstalledTree, TheFirstStartCopiesTheLevelsAndLaterStartsKeepThePlayersOwn)
{
    install();
    std::string error;
    ASSERT_TRUE(prepare_player_directory(player(), data(), error)) << error;
    EXPECT_EQ(contents(player() / "level.dat"), "installed levels");
    // Only the level set is the player's; the read-only files stay where they were installed, and
    // nothing else appears.
    EXPECT_EQ(std::distance(fs::directory_iterator(player()), fs::directory_iterator()), 1);
    EXPECT_EQ(fs::status(player() / "level.dat").permissions() & fs::perms::owner_write, fs::perms::owner_write)
        << "the editor must be able to save the copy";

    put(player() / "level.dat", "edited levels");
    put(data() / "level.dat", "updated levels");
    ASSERT_TRUE(prepare_player_directory(player(), data(), error)) << error;
    EXPECT_EQ(contents(player() / "level.dat"), "edited levels");
    // A player who deleted his set gets the installed one again.
    fs::remove(player() / "level.dat");
    ASSERT_TRUE(prepare_player_directory(player(), data(), error)) << error;
    EXPECT_EQ(contents(player() / "level.dat"), "updated levels");
}

TEST_F(InstalledTree, ADirectoryThatCannotBeMadeOrWrittenIsRefusedWithWhy)
{
    install();
    std::string error;
    // Where a file stands in the way, whoever runs the test.
    put(dir.path() / "home/.local", "a file, not a directory");
    EXPECT_FALSE(prepare_player_directory(player(), data(), error));
    EXPECT_FALSE(error.empty());
    put(dir.path() / "other/pairfall", "a file, not a directory");
    error.clear();
    EXPECT_FALSE(prepare_player_directory(dir.path() / "other/pairfall", data(), error));
    EXPECT_EQ(error, "Not a directory");
    // An installed set that cannot be read, or is far too large for one, leaves no level.dat behind.
    for (const bool missing : {true, false}) {
        fs::remove(data() / "level.dat");
        if (!missing) {
            put(data() / "level.dat", std::string((1 << 20) + 1, '\0'));
        }
        error.clear();
        EXPECT_FALSE(prepare_player_directory(dir.path() / "third", data(), error));
        EXPECT_NE(error.find("level.dat"), std::string::npos) << error;
        EXPECT_TRUE(fs::is_empty(dir.path() / "third"));
    }
    if (::geteuid() != 0) {
        fs::create_directories(dir.path() / "locked");
        fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        error.clear();
        EXPECT_FALSE(prepare_player_directory(dir.path() / "locked", data(), error));
        EXPECT_EQ(error, "Permission denied");
        fs::permissions(dir.path() / "locked", fs::perms::owner_all);
    }
}

TEST(ReadOnlyData, ComesFromThePlayDirectoryUnlessInstalled)
{
    // The test programs are not installed: every name stays as it was.
    ASSERT_TRUE(enter_play_directory("test", false));
    EXPECT_EQ(read_only_data_path("prim.pic"), "prim.pic");
}

}  // namespace
