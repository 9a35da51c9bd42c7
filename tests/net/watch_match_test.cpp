#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "game/replay/recording_file.h"
#include "net_peer.h"
#include "server_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int MATCH_TIMEOUT_S = 60;
// The headless players play far faster than 18 ticks a second, and the watchers follow them at
// once: the server's least delay is none here, so that a test need not wait out seconds.
const std::vector<std::string> FAST_AND_UNDELAYED = {"--max-rate", "1000000", "--least-watch-delay", "0"};

std::optional<Recording> recording_of(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::variant<Recording, std::string> read = read_recording(bytes);
    if (!std::holds_alternative<Recording>(read)) {
        return std::nullopt;
    }
    return std::get<Recording>(std::move(read));
}

// Two watchers through the server, one from the match's start and one who comes in the middle:
// each runs the match on a machine of its own from the start, and meets every level end of the
// players' with the same game state and the same screen, at the same moment of the clock.
TEST(WatchMatch, WatchersFromTheStartAndFromTheMiddleMeetEveryLevelEndOfThePlayers)
{
    ServerProcess server(FAST_AND_UNDELAYED);
    ASSERT_TRUE(server.listening()) << server.errors();
    TempDir directory;
    const MatchRun match =
        run_relay_match(directory.path(), PAIRFALL_DATA_DIR, server.port(), {}, MATCH_TIMEOUT_S, 4321, {{0, 1}, {1500, 1}});
    ASSERT_TRUE(match.ended) << match.host_errors << match.guest_errors;
    ASSERT_TRUE(match.host.finished) << match.host_errors;
    const std::optional<Recording> host = recording_of(directory.path() / "host" / "last-match.pfr");
    ASSERT_TRUE(host.has_value());
    ASSERT_EQ(host->checks.size(), 16u);
    for (const WatcherResult& watcher : match.watchers) {
        EXPECT_EQ(watcher.status, 0) << watcher.said;
        const std::optional<Recording> watched = recording_of(watcher.recording);
        ASSERT_TRUE(watched.has_value()) << watcher.said;
        EXPECT_EQ(watched->checks, host->checks) << watcher.said;
        EXPECT_EQ(watched->start.first_tick, 4321u);
        EXPECT_NE(watcher.said.find("the recording is kept as watched-match.pfr"), std::string::npos) << watcher.said;
    }
    EXPECT_TRUE(server.running());
}

// A watcher whose machine stalls (its process stopped for two seconds while the server streams the
// match to it) and one whose connection is lost in the middle (made again a second later, the match
// sent from its start again) both catch up and meet every level end of the players'. A third, a
// longer delay behind, keeps the match with the server while the second comes back.
TEST(WatchMatch, AWatcherWhoStallsOrLosesTheConnectionCatchesUpAndMeetsEveryLevelEnd)
{
    ServerProcess server(FAST_AND_UNDELAYED);
    ASSERT_TRUE(server.listening()) << server.errors();
    TempDir directory;
    WatcherRun stalls;
    stalls.stop_at_ms = 500;
    stalls.stop_ms = 2000;
    WatcherRun cut;
    cut.cut_after_packets = 2000;
    WatcherRun keeps;
    keeps.delay_s = 4;
    const MatchRun match =
        run_relay_match(directory.path(), PAIRFALL_DATA_DIR, server.port(), {}, MATCH_TIMEOUT_S, 4321, {stalls, cut, keeps});
    ASSERT_TRUE(match.ended) << match.host_errors << match.guest_errors;
    ASSERT_TRUE(match.host.finished) << match.host_errors;
    const std::optional<Recording> host = recording_of(directory.path() / "host" / "last-match.pfr");
    ASSERT_TRUE(host.has_value());
    ASSERT_EQ(host->checks.size(), 16u);
    EXPECT_TRUE(match.watchers[0].stopped) << "the first watcher ended before it could be stopped";
    EXPECT_NE(match.watchers[1].said.find("the connection is cut after 2000 packets"), std::string::npos) << match.watchers[1].said;
    for (const WatcherResult& watcher : match.watchers) {
        EXPECT_EQ(watcher.status, 0) << watcher.said;
        const std::optional<Recording> watched = recording_of(watcher.recording);
        ASSERT_TRUE(watched.has_value()) << watcher.said;
        EXPECT_EQ(watched->checks, host->checks) << watcher.said;
        EXPECT_NE(watcher.said.find("the match is over; the recording is kept as watched-match.pfr"), std::string::npos)
            << watcher.said;
    }
    EXPECT_TRUE(server.running());
}

// A watch of a code that no match has: one line that says so, status 1, and the server serves on.
TEST(WatchMatch, AWatchOfAnUnknownCodeIsOneLineAndStatusOne)
{
    ServerProcess server;
    ASSERT_TRUE(server.listening()) << server.errors();
    TempDir directory;
    make_play_directory(directory.path(), PAIRFALL_DATA_DIR);
    const std::string command = "cd '" + directory.path().string() + "' && " PAIRFALL_BINARY " --here --watch +K7Q2-XW4M --server 127.0.0.1:" +
                                std::to_string(server.port()) + " > said.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(directory.path() / "said.txt");
    const std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(said, "pairfall: cannot watch +K7Q2-XW4M: the server knows no match of that code (it may have been used or have expired)\n");
    EXPECT_TRUE(server.running());
}

}  // namespace
