#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "game/options/invite_code.h"
#include "net_peer.h"
#include "server_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int MATCH_TIMEOUT_S = 60;
// The headless machine plays as fast as the lockstep allows, far faster than the window's 18
// ticks a second: the server lets it.
const std::vector<std::string> FAST_PLAYERS = {"--max-rate", "1000000"};

std::string text_of(const std::filesystem::path& file)
{
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two processes of the headless machine, each with a simulated player for its own well, through
// one pairfall-server on 127.0.0.1: the host opens a match and writes its code, the guest joins
// by it, and they play the whole match as they would directly.
TEST(RelayMatch, BothSidesPlayTheWholeMatchThroughTheServerAndBothRecordingsVerify)
{
    ServerProcess server(FAST_PLAYERS);
    ASSERT_TRUE(server.listening()) << server.errors();
    TempDir directory;
    const MatchRun match = run_relay_match(directory.path(), PAIRFALL_DATA_DIR, server.port(), {}, MATCH_TIMEOUT_S);
    ASSERT_TRUE(match.ended) << match.host_errors << match.guest_errors;
    EXPECT_TRUE(match.host.finished) << match.host_errors;
    EXPECT_TRUE(match.guest.finished) << match.guest_errors;
    EXPECT_EQ(match.host.levels, 16u);
    EXPECT_EQ(match.host.level_screens, match.guest.level_screens);
    EXPECT_EQ(match.host.level_screens.size(), 16u);
    EXPECT_EQ(match.host.final_state, match.guest.final_state);
    EXPECT_GT(match.host.remote_keys, 50u) << "the guest played his well";
    EXPECT_EQ(match.host_errors, "");
    EXPECT_EQ(match.guest_errors, "");
    // On loopback the whole way is short: the delay stays at its least, as directly.
    EXPECT_EQ(match.host.delay_ticks, 1u);
    const std::string said = text_of(directory.path() / "host" / "stdout.txt");
    ASSERT_EQ(said.rfind("code: +", 0), 0u) << said;
    EXPECT_EQ(said.size(), std::string("code: +K7Q2-XW4M\n").size()) << said;
    for (const char* side : {"host", "guest"}) {
        const std::string verify = "cd '" + (directory.path() / side).string() + "' && " PAIRFALL_BINARY
                                   " --replay last-match.pfr --verify > verify.txt 2>&1";
        EXPECT_EQ(std::system(verify.c_str()), 0) << side << text_of(directory.path() / side / "verify.txt");
    }
    EXPECT_TRUE(server.running()) << "the server serves on after the match";
    EXPECT_EQ(server.stop(), 0) << server.errors();
}

// The guest's process ends without a word mid-match: the server notices it stopped answering and
// tells the host, which says so in one line and goes back to its menu.
TEST(RelayMatch, AGuestKilledMidMatchIsNamedByTheHostThroughTheServer)
{
    ServerProcess server(FAST_PLAYERS);
    ASSERT_TRUE(server.listening()) << server.errors();
    TempDir directory;
    const auto start = std::chrono::steady_clock::now();
    const MatchRun match = run_relay_match(directory.path(), PAIRFALL_DATA_DIR, server.port(), {400, 0}, MATCH_TIMEOUT_S);
    ASSERT_TRUE(match.ended);
    EXPECT_FALSE(match.host.finished);
    EXPECT_NE(match.host_errors.find("stopped answering"), std::string::npos) << match.host_errors;
    EXPECT_EQ(std::count(match.host_errors.begin(), match.host_errors.end(), '\n'), 1) << match.host_errors;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(server.running());
}

// A guest who brings a code that no match has is told so in one line and plays alone.
TEST(RelayMatch, AWrongCodeIsNamedInOneLineAndTheGuestPlaysAlone)
{
    ServerProcess server;
    ASSERT_TRUE(server.listening()) << server.errors();
    TempDir directory;
    make_play_directory(directory.path(), PAIRFALL_DATA_DIR);
    const std::string command = "cd '" + directory.path().string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                                PAIRFALL_BINARY + std::string(" --here --join +K7Q2-XW4M --server 127.0.0.1:") +
                                std::to_string(server.port()) + " < /dev/null > out.txt 2> errors.txt & echo $! > '" + (directory.path() / "pid").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string errors;
    for (int i = 0; i < 500 && errors.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        errors = text_of(directory.path() / "errors.txt");
    }
    std::system(("kill $(cat '" + (directory.path() / "pid").string() + "')").c_str());
    EXPECT_EQ(errors, "pairfall: No match: the server knows no match of that code (it may have been used or have "
                      "expired).\n");
}

}  // namespace
