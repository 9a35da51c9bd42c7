#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <signal.h>
#include <sys/wait.h>

#include "free_port.h"
#include "game/net/enet_transport.h"
#include "game/net/lockstep.h"
#include "game/net/messages.h"
#include "game/match/match_state.h"
#include "game/net/net_session.h"
#include "game/options/options.h"
#include "game/rules/game_state.h"
#include "net_peer.h"
#include "platform/headless/headless_backend.h"
#include "platform/keyboard/key_sources.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int MATCH_TIMEOUT_S = 60;

std::vector<uint8_t> file_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two processes, each the headless machine with a simulated player for its own well, over ENet on
// 127.0.0.1: the whole match of the bundled levels.
TEST(NetworkMatch, BothMachinesPlayTheWholeMatchAndShowTheSameScreenAtEveryLevelEnd)
{
    TempDir directory;
    const MatchRun match = run_match(directory.path(), PAIRFALL_DATA_DIR, free_udp_port(), {}, MATCH_TIMEOUT_S);
    ASSERT_TRUE(match.ended) << match.host_errors << match.guest_errors;
    EXPECT_TRUE(match.host.finished) << match.host_errors;
    EXPECT_TRUE(match.guest.finished) << match.guest_errors;
    EXPECT_EQ(match.host.levels, 16u) << "every level of the bundled file";
    EXPECT_EQ(match.host.levels, match.guest.levels);
    EXPECT_EQ(match.host.level_screens.size(), match.host.levels);
    EXPECT_EQ(match.host.level_screens, match.guest.level_screens);
    EXPECT_EQ(match.host.final_state, match.guest.final_state);
    // The guest defined the right player's keys with his arrows, which are the other machine's keys
    // on both: Left, Up, Right, Down are the 2nd, 1st, 3rd and 4th keys the match carries.
    char keys[32];
    std::snprintf(keys, sizeof keys, "101e11201f%02x%02x%02x%02x19", remote_code(0x4B), remote_code(0x48),
                  remote_code(0x4D), remote_code(0x50));
    EXPECT_EQ(match.host.keys, keys);
    EXPECT_EQ(match.guest.keys, match.host.keys);
    EXPECT_GT(match.host.remote_keys, 50u) << "the guest played his well";
    EXPECT_EQ(match.guest.remote_keys, match.host.remote_keys);
    EXPECT_EQ(match.host_errors, "");
    EXPECT_EQ(match.guest_errors, "");
    // Each side kept the match's recording in its own play directory, and each verifies on one
    // machine alone: the other machine's keys are inputs like any other.
    for (const char* side : {"host", "guest"}) {
        const std::string verify = "cd '" + (directory.path() / side).string() + "' && " PAIRFALL_BINARY
                                   " --replay last-match.pfr --verify > verify.txt 2>&1";
        EXPECT_EQ(std::system(verify.c_str()), 0) << side;
        std::ifstream said(directory.path() / side / "verify.txt");
        const std::string line((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
        EXPECT_EQ(line, "the recording verifies: 16 level ends met\n") << side;
    }
    // The guest played on the host's files, in a directory of its own: its own are as they were.
    for (const char* file : {"level.dat", "prim.pic"}) {
        EXPECT_EQ(file_bytes(directory.path() / "guest" / file), file_bytes(std::filesystem::path(PAIRFALL_DATA_DIR) / file));
    }
}

// The guest's process ends without a word in the middle of the first level: the host says so
// within the time-out and goes back to its menu, and its files are as they were.
TEST(NetworkMatch, AGuestKilledMidMatchIsNamedByTheHostWhichGoesBackToItsMenu)
{
    TempDir directory;
    const uint32_t mid_match_tick = 400;
    const auto start = std::chrono::steady_clock::now();
    const MatchRun match = run_match(directory.path(), PAIRFALL_DATA_DIR, free_udp_port(), {mid_match_tick, 0}, MATCH_TIMEOUT_S);
    ASSERT_TRUE(match.ended);
    EXPECT_FALSE(match.host.finished) << "the host ended through its own menu";
    EXPECT_NE(match.host_errors.find("stopped answering"), std::string::npos) << match.host_errors;
    EXPECT_EQ(std::count(match.host_errors.begin(), match.host_errors.end(), '\n'), 1) << match.host_errors;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    for (const char* file : {"level.dat", "prim.pic", "fone.dat", "font.dat"}) {
        EXPECT_EQ(file_bytes(directory.path() / "host" / file), file_bytes(std::filesystem::path(PAIRFALL_DATA_DIR) / file));
    }
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "host" / "ratings.dat"));
    // The host's recording of the match the fault ended verifies up to the fault, and says so.
    const std::string verify = "cd '" + (directory.path() / "host").string() + "' && " PAIRFALL_BINARY
                               " --replay last-match.pfr --verify > verify.txt 2>&1";
    EXPECT_EQ(std::system(verify.c_str()), 0);
    std::ifstream said(directory.path() / "host" / "verify.txt");
    std::string line;
    std::getline(said, line);
    EXPECT_EQ(line.rfind("the recording verifies: ", 0), 0u) << line;
    EXPECT_NE(line.find("a network fault ended the match"), std::string::npos) << line;
}

}  // namespace

namespace {

// The guest's state goes wrong in the middle of a level: within one comparison both sides say the
// machines no longer play the same game, and both go back to their own menus.
TEST(NetworkMatch, StatesThatDisagreeEndTheMatchOnBothSidesWithinOneComparison)
{
    TempDir directory;
    const MatchRun match = run_match(directory.path(), PAIRFALL_DATA_DIR, free_udp_port(), {0, 500}, MATCH_TIMEOUT_S);
    ASSERT_TRUE(match.ended);
    for (const auto& [result, errors] : {std::pair{match.host, match.host_errors}, std::pair{match.guest, match.guest_errors}}) {
        EXPECT_FALSE(result.finished) << errors;
        EXPECT_EQ(errors, "pairfall: The two machines no longer play the same game; the match is stopped.\n");
        EXPECT_LE(result.ticks, 500u + 2 * HASH_TICKS);
    }
}

// A guest that cannot keep the host's files whole (here under a file-size limit shorter than the
// level file) says so and refuses the match, instead of playing on a level file cut short; the host
// is told why.
TEST(NetworkMatch, AGuestThatCannotWriteTheHostsFilesRefusesTheMatchAndSaysWhy)
{
    TempDir directory;
    constexpr int REFUSAL_TIMEOUT_S = 6;
    GuestFate fate;
    fate.file_size_limit = 1000;
    const MatchRun match = run_match(directory.path(), PAIRFALL_DATA_DIR, free_udp_port(), fate, REFUSAL_TIMEOUT_S);
    EXPECT_EQ(match.guest.levels, 0u);
    EXPECT_NE(match.guest_errors.find("pairfall: could not write level.dat in "), std::string::npos) << match.guest_errors;
    EXPECT_NE(match.guest_errors.find("The host's level file did not come over whole."), std::string::npos)
        << match.guest_errors;
    EXPECT_NE(match.host_errors.find("The host's level file did not come over whole."), std::string::npos)
        << match.host_errors;
    EXPECT_EQ(match.host.levels, 0u);
}

// Esc while the host waits plays on this machine alone, started as every run alone is: with its own
// options (the keys it remembered, pairfall.ini written where it is missing), not as one side of a
// network match.
TEST(NetworkMatch, EscWhileTheHostWaitsStartsTheGameAloneAsEveryRunAlone)
{
    TempDir directory;
    make_play_directory(directory.path(), PAIRFALL_DATA_DIR);
    const KeyTable remembered = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19};
    directory.write("keys.dat", {remembered.begin(), remembered.end()});
    const Options own = options();
    Options chosen;
    chosen.remember_keys = true;
    set_options(chosen);
    HeadlessBackend::Options machine_options;
    machine_options.end_tick = 2000;
    HeadlessBackend backend(machine_options);
    boot_machine(backend);
    constexpr uint16_t BIOS_ESC = 0x011B;
    backend.bios_key(0, BIOS_ESC);     // while the host waits
    backend.bios_key(400, BIOS_ESC);   // at the menu, after the line that says no match
    auto gs = std::make_unique<GameState>();
    MatchState ms;
    NetworkPlay play;
    play.role = NetRole::HOST;
    play.bind_address = "127.0.0.1";
    play.port = free_udp_port();
    EXPECT_EQ(play_network_game(backend, play, *gs, ms), 0);
    set_options(own);
    EXPECT_EQ(gs->keys, remembered);
    EXPECT_TRUE(std::filesystem::exists(directory.path() / "pairfall.ini"));
}

}  // namespace

namespace {

// A caller that is no player of ours, or one of another version, is answered with the host's hello
// and a goodbye that says why, and the host goes on waiting for the next.
TEST(NetworkMatch, TheHostAnswersACallerOfAnotherVersionOrNoneOfOursWithWhyAndWaitsOn)
{
    TempDir directory;
    make_play_directory(directory.path() / "host", PAIRFALL_DATA_DIR);
    const uint16_t port = free_udp_port();
    const pid_t host = fork();
    if (host == 0) {
        PeerRun run;
        run.side = HOST_SIDE;
        run.port = port;
        run.directory = directory.path() / "host";
        run_peer(run);
        _exit(0);
    }
    struct Caller {
        std::vector<uint8_t> hello;
        ByeReason told;
    };
    const Caller callers[] = {{encode(Hello{PROTOCOL_VERSION + 1, "9.9.9"}), ByeReason::OTHER_VERSION},
                              {{0x01, 'X', 'Y', 'Z', 'W'}, ByeReason::BAD_PACKET}};
    for (const Caller& caller : callers) {
        std::string error;
        std::unique_ptr<EnetTransport> link;
        for (int attempt = 0; attempt < 20 && link == nullptr; ++attempt) {
            link = EnetTransport::join("127.0.0.1", port, 500, error);
        }
        ASSERT_NE(link, nullptr) << error;
        link->send(caller.hello);
        std::vector<Message> heard;
        for (int i = 0; i < 100 && heard.size() < 2; ++i) {
            if (const auto packet = link->receive(50)) {
                heard.push_back(decode(*packet).value_or(Message{Bye{ByeReason::LEFT}}));
            }
        }
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<Hello>(heard[0]));
        ASSERT_TRUE(std::holds_alternative<Bye>(heard[1]));
        EXPECT_EQ(std::get<Bye>(heard[1]).reason, caller.told);
        link.reset();
    }
    kill(host, SIGKILL);
    waitpid(host, nullptr, 0);
}

}  // namespace
