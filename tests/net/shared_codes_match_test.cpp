#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "game/replay/recording_file.h"
#include "net_peer.h"
#include "redis_server.h"
#include "server_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int MATCH_TIMEOUT_S = 60;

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

// Two servers sharing their codes through one Redis: the host opens through the first, the guest
// asks the second for the code and is sent on to the first, and they play the whole match as
// through one server; one watcher asks the second server from the start, another the first in the
// middle, and both meet every level end of the players'.
TEST(SharedCodesMatch, AGuestAndAWatcherSentOnFromTheOtherServerPlayAndWatchTheWholeMatch)
{
    RedisServer redis;
    if (!redis.missing().empty()) {
        GTEST_SKIP() << redis.missing();
    }
    const std::vector<std::string> options = {"--max-rate", "1000000", "--least-watch-delay", "0", "--redis",
                                              redis.address()};
    ServerProcess first(options), second(options);
    ASSERT_TRUE(first.listening()) << first.errors();
    ASSERT_TRUE(second.listening()) << second.errors();
    TempDir directory;
    GuestFate through_second;
    through_second.server_port = second.port();
    const MatchRun match = run_relay_match(directory.path(), PAIRFALL_DATA_DIR, first.port(), through_second,
                                           MATCH_TIMEOUT_S, 4321, {{0, 1, second.port()}, {1500, 1, first.port()}});
    ASSERT_TRUE(match.ended) << match.host_errors << match.guest_errors;
    EXPECT_TRUE(match.host.finished) << match.host_errors;
    EXPECT_TRUE(match.guest.finished) << match.guest_errors;
    EXPECT_EQ(match.host.level_screens.size(), 16u);
    EXPECT_EQ(match.host.level_screens, match.guest.level_screens);
    EXPECT_EQ(match.host.final_state, match.guest.final_state);
    EXPECT_EQ(match.host_errors, "");
    EXPECT_EQ(match.guest_errors, "");
    const std::optional<Recording> host = recording_of(directory.path() / "host" / "last-match.pfr");
    ASSERT_TRUE(host.has_value());
    for (const WatcherResult& watcher : match.watchers) {
        EXPECT_EQ(watcher.status, 0) << watcher.said;
        const std::optional<Recording> watched = recording_of(watcher.recording);
        ASSERT_TRUE(watched.has_value()) << watcher.said;
        EXPECT_EQ(watched->checks, host->checks) << watcher.said;
    }
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(second.running());
    EXPECT_EQ(first.errors(), "");
    EXPECT_EQ(second.errors(), "");
}

}  // namespace
