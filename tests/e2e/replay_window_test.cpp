// A recording played back in the window: its title says what the replay does, the user stops it
// where it is, and run to its end it holds the last picture; a recording that the run cannot follow
// ends by itself with what --verify says of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "e2e_harness.h"
#include "game/replay/recording_file.h"
#include "platform/input/replay_pace.h"

namespace {

namespace fs = std::filesystem;

std::string file_contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> names_in(const fs::path& directory)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A play directory of the bundled files, which the kept recordings were made with, and drops.pfr.
fs::path make_play_directory(const std::string& name)
{
    const fs::path directory = fs::path(::testing::TempDir()) / name;
    fs::remove_all(directory);
    fs::create_directories(directory);
    for (const char* file : {"font.dat", "prim.pic", "fone.dat", "level.dat"}) {
        fs::copy_file(fs::path(PAIRFALL_DATA_DIR) / file, directory / file);
    }
    fs::copy_file(fs::path(REPLAYS_DIR) / "drops.pfr", directory / "drops.pfr");
    return directory;
}

// pairfall --replay in the window, its standard output in out.txt.
std::unique_ptr<e2e::Program> show_replay(const e2e::VirtualDisplay& display, const fs::path& play,
                                          const std::string& recording, int speed)
{
    const std::string command =
        "exec '" PAIRFALL_BINARY "' --replay " + recording + " --speed " + std::to_string(speed) + " >out.txt";
    return std::make_unique<e2e::Program>(display, "/bin/sh", std::vector<std::string>{"-c", command}, play.string());
}

// Space stops the replay and says so in the title, Up doubles the speed; Esc or the close button
// stops it where it is, status 0, and the play directory is as it was.
TEST(ReplayWindow, TheTitleSaysWhatTheReplayDoesAndTheUserStopsItWhereItIs)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    for (const bool by_closing : {false, true}) {
        SCOPED_TRACE(by_closing ? "closed" : "Esc");
        const fs::path play = make_play_directory("replay_window_stopped");
        const std::set<std::string> before = names_in(play);
        const auto replay = show_replay(display, play, "drops.pfr", 1);
        const std::string window = e2e::find_window(display, "pairfall: replay, speed 1");
        ASSERT_FALSE(window.empty()) << "no replay window";
        ASSERT_TRUE(e2e::focus_window(display, window));
        ASSERT_TRUE(e2e::press_keys(display, {"space"}));
        EXPECT_EQ(e2e::find_window(display, "pairfall: replay, paused, speed 1", 5000), window);
        ASSERT_TRUE(e2e::press_keys(display, {"Up"}));
        EXPECT_EQ(e2e::find_window(display, "pairfall: replay, paused, speed 2", 5000), window);
        if (by_closing) {
            ASSERT_TRUE(e2e::close_window(display, window));
        } else {
            ASSERT_TRUE(e2e::press_keys(display, {"Escape"}));
        }
        int status = -1;
        ASSERT_TRUE(replay->wait_end(5000, status));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(file_contents(play / "out.txt"), "replay stopped at level 1\n");
        std::set<std::string> after = names_in(play);
        after.erase("out.txt");
        EXPECT_EQ(after, before);
    }
}

// Run to its end, the replay says it verified and holds its last picture: the window's keys reach
// no program, nothing is written, and Esc ends it with status 0.
TEST(ReplayWindow, RunToItsEndItHoldsTheLastPictureUntilEsc)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("replay_window_ended");
    const std::set<std::string> before = names_in(play);
    const auto replay = show_replay(display, play, "drops.pfr", ReplayPace::MAX_SPEED);
    const std::string window = e2e::find_window(display, "pairfall: replay, ended", 15000);
    ASSERT_FALSE(window.empty()) << "the replay does not hold at its end";
    EXPECT_EQ(file_contents(play / "out.txt"), "the recording verifies: 16 level ends met\n");
    ASSERT_TRUE(e2e::focus_window(display, window));
    Picture held;
    ASSERT_TRUE(e2e::capture_window(display, window, (play / "held.png").string(), held));
    ASSERT_TRUE(e2e::press_keys(display, {"Return", "Down", "Return", "space", "Up"}));
    int status = -1;
    EXPECT_FALSE(replay->wait_end(500, status)) << "ended without Esc";
    EXPECT_EQ(e2e::find_window(display, "pairfall: replay, ended", 1000), window);
    Picture still;
    ASSERT_TRUE(e2e::capture_window(display, window, (play / "held.png").string(), still));
    EXPECT_TRUE(still.xrgb == held.xrgb) << "the picture changed";
    ASSERT_TRUE(e2e::press_keys(display, {"Escape"}));
    ASSERT_TRUE(replay->wait_end(5000, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file_contents(play / "out.txt"), "the recording verifies: 16 level ends met\n");
    std::set<std::string> after = names_in(play);
    after.erase("out.txt");
    after.erase("held.png");
    EXPECT_EQ(after, before);
}

void write_recording_file(const fs::path& path, const Recording& recording)
{
    const std::vector<uint8_t> bytes = write_recording(recording);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// Recordings the run cannot follow to their end, among them some where it would wait for input
// that never comes: the window ends by itself within seconds and says what --verify says, status 1.
TEST(ReplayWindow, ADamagedRecordingEndsByItselfWithWhatVerifySays)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("replay_window_damaged");
    const std::string bytes = file_contents(play / "drops.pfr");
    auto read = read_recording(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(std::holds_alternative<Recording>(read));
    const Recording whole = std::get<Recording>(std::move(read));
    ASSERT_EQ(whole.checks.size(), 16u);

    // The last key of level 1 made the pause key (p): the game stands paused.
    Recording paused = whole;
    const auto last_in_level_1 = std::find_if(paused.events.rbegin(), paused.events.rend(), [&](const InputEvent& event) {
        return event.kind == InputKind::KEY_DOWN && event.at_ns < whole.checks[0].at_ns;
    });
    ASSERT_NE(last_in_level_1, paused.events.rend());
    last_in_level_1->a = 0x13;
    // The Esc that ends the program at the menu made a key that moves the highlight.
    Recording waiting = whole;
    waiting.events.back().a = 0x5000;
    // Cut in level 6, mended to a whole file without its end.
    Recording cut = whole;
    const uint64_t cut_ns = (whole.checks[4].at_ns + whole.checks[5].at_ns) / 2;
    std::erase_if(cut.events, [cut_ns](const InputEvent& event) { return event.at_ns >= cut_ns; });
    std::erase_if(cut.checks, [cut_ns](const LevelCheck& check) { return check.at_ns >= cut_ns; });
    cut.end_ns.reset();
    const struct {
        const char* name;
        const Recording& recording;
        const char* line;
    } cases[] = {
        {"paused.pfr", paused, "level 1 differs from the recording\n"},
        {"waiting.pfr", waiting, "the run differs from the recording after its last level end\n"},
        {"cut.pfr", cut, "level 6 (after the recording's last level end) differs from the recording\n"},
    };
    for (const auto& c : cases) {
        write_recording_file(play / c.name, c.recording);
        const e2e::ToolResult verified =
            e2e::run_program(display, PAIRFALL_BINARY, play.string(), 20000, {}, {"--replay", c.name, "--verify"});
        EXPECT_EQ(verified.status, 1) << c.name;
        EXPECT_EQ(verified.output, c.line) << c.name;
        const e2e::ToolResult shown = e2e::run_program(display, PAIRFALL_BINARY, play.string(), 10000, {},
                                                       {"--replay", c.name, "--speed",
                                                        std::to_string(ReplayPace::MAX_SPEED)});
        ASSERT_TRUE(shown.ended) << c.name << ": the window waits";
        EXPECT_EQ(shown.status, 1) << c.name << ": " << shown.errors;
        EXPECT_EQ(shown.output, c.line) << c.name;
    }
    EXPECT_FALSE(fs::exists(play / "last-match.pfr"));
}

}  // namespace
