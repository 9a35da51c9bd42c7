// The programs as cmake --install lays them out (in a staging directory, as DESTDIR makes it), run
// by a player whose home directory is empty: the game makes his data directory, copies the
// installed levels into it at the first start only, plays a rated match there, and writes nothing
// into the installed tree nor into the directory it was started in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bad_files.h"
#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using namespace bad_files;

constexpr int MATCH_END_LIMIT_MS = 60000;
constexpr int KEY_SETTLE_MS = 3000;
const std::string GAME = (fs::path(STAGED_BINDIR) / "pairfall").string();

// Every file and directory under the tree, by its path inside it.
std::map<std::string, Entry> tree_contents(const fs::path& tree)
{
    std::map<std::string, Entry> contents;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree)) {
        const fs::file_status status = entry.symlink_status();
        contents[fs::relative(entry.path(), tree).string()] = {
            status.type(), status.permissions(), entry.is_regular_file() ? read_bytes(entry.path()) : std::vector<uint8_t>{}};
    }
    return contents;
}

std::vector<uint8_t> rating_entry(const std::string& name, int16_t rating)
{
    std::vector<uint8_t> bytes(21, 0);
    std::copy(name.begin(), name.end(), bytes.begin());
    bytes[13] = static_cast<uint8_t>(static_cast<uint16_t>(rating) >> 8);
    bytes[14] = static_cast<uint8_t>(rating & 0xFF);
    return bytes;
}

std::vector<uint8_t> joined(std::vector<uint8_t> first, const std::vector<uint8_t>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A player of his own: an empty home directory, no XDG_DATA_HOME, and an empty directory to
// start the programs in.
struct Player {
    fs::path home;
    fs::path start;
    fs::path data() const { return home / ".local/share/pairfall"; }
    e2e::Environment environment() const { return {{"HOME", home.string()}, {"XDG_DATA_HOME", ""}}; }
};

Player new_player(const std::string& name)
{
    const Player player{play_directory(name + "_home", {}), play_directory(name + "_start", {})};
    return player;
}

// Waits for the file to appear; false after ten seconds.
bool wait_for(const fs::path& file)
{
    for (int waited_ms = 0; waited_ms < 10000; waited_ms += 100) {
        if (fs::exists(file)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Esc goes on from the end picture, leaves the list and leaves the menu. Each key gets time to end
// the program before the next one: a key that reaches a closing window can end it with an X error.
bool leave_with_escape(const e2e::VirtualDisplay& display, e2e::Program& game, int& status)
{
    for (int waited_ms = 0; waited_ms < MATCH_END_LIMIT_MS; waited_ms += KEY_SETTLE_MS) {
        e2e::press_keys(display, {"Escape"});
        if (game.wait_end(KEY_SETTLE_MS, status)) {
            return true;
        }
    }
    return false;
}

TEST(InstalledGame, MakesThePlayersDirectoryWithTheLevelsAndPlaysARatedMatchThere)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const Player player = new_player("installed_rated");
    const auto installed = tree_contents(STAGING);
    const fs::path log = player.home.string() + ".stderr";

    // The first start: the data directory appears with the installed levels and the commented
    // pairfall.ini, and nothing else.
    {
        e2e::Program game(display, GAME, {}, player.start.string(), player.environment(), log.string());
        ASSERT_FALSE(open_window(display, "pairfall").empty()) << "no pairfall window";
        ASSERT_TRUE(wait_for(player.data() / "level.dat"));
        int status = -1;
        ASSERT_TRUE(leave_with_escape(display, game, status));
        EXPECT_TRUE(ended_well(status, player.home));
    }
    EXPECT_EQ(read_bytes(player.data() / "level.dat"), read_bytes(fs::path(STAGED_DATA) / "level.dat"));
    EXPECT_EQ(directory_contents(player.data()).size(), 2u);
    EXPECT_TRUE(fs::is_regular_file(player.data() / "pairfall.ini"));

    // The player's own levels (one empty level at the slowest speed, which the left player wins by
    // dropping his first piece) and rating list: a later start keeps both.
    std::vector<uint8_t> level(241, 0);
    level[240] = 9;
    write_bytes(player.data() / "level.dat", level);
    write_bytes(player.data() / "ratings.dat", joined(rating_entry("AB", 100), rating_entry("CD", 100)));
    e2e::Program game(display, GAME, {}, player.start.string(), player.environment(), log.string());
    const std::string window = open_window(display, "pairfall");
    ASSERT_FALSE(window.empty()) << "no pairfall window";
    // START GAME, rated: the left player takes the first entry, the right one the second.
    for (const std::vector<std::string>& keys :
         std::vector<std::vector<std::string>>{{"Return"}, {"Return"}, {"Down", "Return"}, {"y"}}) {
        ASSERT_TRUE(e2e::press_keys(display, keys));
        // Each screen empties the keyboard buffer as it comes up: a key typed before is lost.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    ASSERT_TRUE(e2e::press_keys(display, {"q", "a", "w", "d", "s", "Left", "Up", "Right", "Down", "p"}));
    ASSERT_TRUE(level_shown(display, window, player.home.string() + ".png")) << "the match did not start";
    ASSERT_TRUE(e2e::press_keys(display, {"s"}));
    int status = -1;
    ASSERT_TRUE(leave_with_escape(display, game, status)) << "still running at the time limit";
    EXPECT_TRUE(ended_well(status, player.home));

    // 12 points to 0 with equal ratings move 11 points to the winner, listed first.
    const std::vector<uint8_t> ratings = read_bytes(player.data() / "ratings.dat");
    EXPECT_TRUE(ratings == joined(rating_entry("AB", 111), rating_entry("CD", 89)) ||
                ratings == joined(rating_entry("CD", 111), rating_entry("AB", 89)))
        << ratings.size() << " bytes";
    EXPECT_EQ(read_bytes(player.data() / "level.dat"), level) << "the player's levels were overwritten";
    EXPECT_TRUE(fs::is_empty(player.start)) << "the game wrote into the directory it was started in";
    EXPECT_TRUE(tree_contents(STAGING) == installed) << "the game wrote into the installed tree";
}

// Where the home directory is a file, neither program can make the data directory: each says so in
// one line and fails, before it opens a window.
TEST(InstalledGame, ADataDirectoryThatCannotBeMadeIsNamedInOneLine)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const Player player = new_player("installed_no_home");
    const fs::path home = player.home / "home";
    write_bytes(home, {'x'});
    for (const char* program : {"pairfall", "leveledit"}) {
        SCOPED_TRACE(program);
        const e2e::ToolResult result =
            e2e::run_program(display, (fs::path(STAGED_BINDIR) / program).string(), player.start.string(), 20000,
                             {{"HOME", home.string()}, {"XDG_DATA_HOME", ""}});
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, std::string(program) + ": cannot use the data directory " + home.string() +
                                     "/.local/share/pairfall: Not a directory\n");
        EXPECT_EQ(result.output, "");
    }
}

// With --here the installed game plays in the current directory, as the build tree's does: in an
// empty one it finds no levels, and the player's data directory is never made.
TEST(InstalledGame, WithHerePlaysInTheCurrentDirectory)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const Player player = new_player("installed_here");
    const e2e::ToolResult result =
        e2e::run_program(display, GAME, player.start.string(), 20000, player.environment(), {"--here"});
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "Can't open file level.dat\n");
    EXPECT_TRUE(fs::is_empty(player.home));
}

}  // namespace
