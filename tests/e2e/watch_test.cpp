/*
 * Plays a headless match through a local server on a second thread while a windowed watcher joins
 * it late, then compares what both sides saved. The processes are followed through files: the
 * invite code comes from the host's stdout.txt, the watcher's result from its own stdout.txt, and
 * the level checks from the two recordings. The players' thread has to be joined before its result
 * is read and before any assertion that can leave the test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "e2e_harness.h"
#include "game/options/invite_code.h"
#include "game/replay/recording_file.h"
#include "net_peer.h"
#include "server_process.h"

namespace {

namespace fs = std::filesystem;

// A file that does not exist yet reads as an empty string, which lets the test poll the host's
// output before the host has created it.
std::string text_of(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives nullopt when read_recording returns its string alternative; that text is dropped, so
// callers print the program's stderr instead.
std::optional<Recording> recording_of(const fs::path& file)
{
    const std::string text = text_of(file);
    std::variant<Recording, std::string> read = read_recording(std::vector<uint8_t>(text.begin(), text.end()));
    if (!std::holds_alternative<Recording>(read)) {
        return std::nullopt;
    }
    return std::get<Recording>(std::move(read));
}

// The watcher's window: a match of two headless players through pairfall-server, which play far
// faster than real time, is watched from its middle by pairfall --watch in a window. The window
// shows what it watches in its title, catches up as fast as it goes and keeps the recording, whose
// every level end is the players'. At the end the window holds the match's last picture, its title
// saying that the match is over, and the keys but Esc change nothing; Esc ends it with status 0.
TEST(WatchWindow, AWindowWatchingFromTheMiddleMeetsEveryLevelEndHoldsTheEndAndKeepsTheRecording)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    ServerProcess server({"--max-rate", "1000000", "--least-watch-delay", "0"});
    ASSERT_TRUE(server.listening()) << server.errors();
    const fs::path directory = fs::path(::testing::TempDir()) / "watch_window";
    // A stdout.txt left by an earlier run would hand the poll below an old code.
    fs::remove_all(directory);
    MatchRun match;
    // The thread writes match by reference, so match may be read only after the join.
    std::thread players([&] { match = run_relay_match(directory, PAIRFALL_DATA_DIR, server.port(), {}, 60); });
    std::optional<uint64_t> code;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!code && std::chrono::steady_clock::now() < deadline) {
        const std::string said = text_of(directory / "host" / "stdout.txt");
        // The host may still be writing: without the newline check a code cut short could be
        // parsed. "code: " is 6 characters, so in "code: +ab" with its newline at 9 the code is
        // the 3 characters from 6.
        if (said.size() > 6 && said.rfind("code: ", 0) == 0 && said.find('\n') != std::string::npos) {
            code = parse_invite_code(said.substr(6, said.find('\n') - 6));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!code) {
        // FAIL returns from the test, and destroying a thread that is still joinable would
        // terminate the whole test program.
        players.join();
        FAIL() << "the host wrote no code";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const fs::path watcher_dir = directory / "window";
    make_play_directory(watcher_dir, PAIRFALL_DATA_DIR);
    e2e::Program watcher(display, PAIRFALL_BINARY,
                         {"--here", "--watch", invite_code_text(*code), "--watch-delay", "1", "--server",
                          "127.0.0.1:" + std::to_string(server.port())},
                         watcher_dir.string(), {}, (watcher_dir / "stderr.txt").string(), e2e::StartedFrom::TERMINAL,
                         (watcher_dir / "stdout.txt").string());
    // Only noted here and checked after the join. The name is a regular expression, hence the
    // escaped plus.
    bool titled = false;
    for (int attempt = 0; attempt < 100 && !titled; ++attempt) {
        titled = !e2e::run_tool(display, {"xdotool", "search", "--name", "^pairfall: watching \\+"}).output.empty();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string held = e2e::find_window(display, "pairfall: watching \\" + invite_code_text(*code) + ": the match is over", 90'000);
    players.join();
    EXPECT_TRUE(titled) << "the window's title names the watched code";
    ASSERT_FALSE(held.empty()) << "the window does not hold at the end: " << text_of(watcher_dir / "stderr.txt");
    EXPECT_EQ(text_of(watcher_dir / "stdout.txt"), "the match is over; the recording is kept as watched-match.pfr\n");
    ASSERT_TRUE(e2e::focus_window(display, held));
    Picture last;
    ASSERT_TRUE(e2e::capture_window(display, held, (watcher_dir / "held.png").string(), last));
    ASSERT_TRUE(e2e::press_keys(display, {"space", "Right", "Up", "Return"}));
    int status = -1;
    // The half second also gives the keys time to act before the second capture.
    EXPECT_FALSE(watcher.wait_end(500, status)) << "ended without Esc";
    Picture still;
    ASSERT_TRUE(e2e::capture_window(display, held, (watcher_dir / "held.png").string(), still));
    EXPECT_TRUE(still.xrgb == last.xrgb) << "the held picture changed";
    ASSERT_TRUE(e2e::press_keys(display, {"Escape"}));
    ASSERT_TRUE(watcher.wait_end(5000, status)) << "Esc does not end the held window";
    EXPECT_EQ(status, 0) << text_of(watcher_dir / "stderr.txt");
    EXPECT_EQ(text_of(watcher_dir / "stdout.txt"), "the match is over; the recording is kept as watched-match.pfr\n");
    ASSERT_TRUE(match.ended && match.host.finished) << match.host_errors;
    const std::optional<Recording> host = recording_of(directory / "host" / "last-match.pfr");
    const std::optional<Recording> watched = recording_of(watcher_dir / "watched-match.pfr");
    ASSERT_TRUE(host.has_value());
    ASSERT_TRUE(watched.has_value()) << text_of(watcher_dir / "stderr.txt");
    // Without a fixed count, two empty lists of checks would pass as equal.
    EXPECT_EQ(host->checks.size(), 16u);
    EXPECT_EQ(watched->checks, host->checks);
}

}  // namespace
