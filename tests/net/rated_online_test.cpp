#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "game/options/invite_code.h"
#include "net_peer.h"
#include "server/store/rating_store.h"
#include "server_process.h"
#include "tests/server/postgres_server.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int MATCH_TIMEOUT_S = 90;

std::vector<uint8_t> bytes_of(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text_of(const fs::path& file)
{
    const std::vector<uint8_t> bytes = bytes_of(file);
    return {bytes.begin(), bytes.end()};
}

std::string name_of(const uint8_t* name)
{
    const uint8_t* end = std::find(name, name + STORED_NAME_BYTES, uint8_t{0});
    return {name, end};
}

// A rating file's entries (ratings.dat: 13 name bytes, the rating big-endian, three reserved
// fields), by name.
std::map<std::string, int16_t> ratings_in(const std::vector<uint8_t>& file)
{
    std::map<std::string, int16_t> ratings;
    for (size_t at = 0; at + 21 <= file.size(); at += 21) {
        ratings[name_of(&file[at])] = static_cast<int16_t>(file[at + 13] << 8 | file[at + 14]);
    }
    return ratings;
}

std::map<std::string, int16_t> ratings_in(RatingStore& store)
{
    std::map<std::string, int16_t> ratings;
    for (const ListEntry& entry : store.list(100)) {
        ratings[name_of(entry.name.data())] = entry.rating;
    }
    return ratings;
}

void expect_recordings_verify(const fs::path& directory)
{
    for (const char* side : {"host", "guest"}) {
        const std::string verify = "cd '" + (directory / side).string() + "' && " PAIRFALL_BINARY
                                   " --replay last-match.pfr --verify > verify.txt 2>&1";
        EXPECT_EQ(std::system(verify.c_str()), 0) << side << text_of(directory / side / "verify.txt");
    }
}

// Two processes of the headless machine play a rated match through pairfall-server with an
// SQLite list: the server checks it by playing it again from what it relayed, rates it by the
// game's own rule, and both sides are shown the same list; a second match in which another player
// calls himself bob is refused that name and rates nothing.
TEST(RatedOnline, BothSidesSeeTheServersListRatedByTheGamesRuleAndANameTakenRatesNothing)
{
    TempDir directory;
    const fs::path database = directory.path() / "ratings.sqlite";
    ServerProcess server({"--max-rate", "1000000", "--database", database.string(), "--game-data", PAIRFALL_DATA_DIR});
    ASSERT_TRUE(server.listening()) << server.errors();

    const fs::path first = directory.path() / "first";
    const MatchRun match = run_rated_relay_match(first, PAIRFALL_DATA_DIR, server.port(), MATCH_TIMEOUT_S);
    ASSERT_TRUE(match.ended) << match.host_errors << match.guest_errors;
    EXPECT_EQ(match.host.levels, 16u);
    EXPECT_EQ(match.host.final_state, match.guest.final_state);
    EXPECT_EQ(match.host_errors, "");
    EXPECT_EQ(match.guest_errors, "");
    EXPECT_NE(text_of(first / "host" / "stdout.txt").find("the server rated the match\n"), std::string::npos);
    EXPECT_NE(text_of(first / "guest" / "stdout.txt").find("the server rated the match\n"), std::string::npos);
    // The same list on both machines, in the game's own list screen, both players on it.
    EXPECT_EQ(match.host.after_screen, match.guest.after_screen);
    EXPECT_NE(match.host.after_screen.find("RATING - LIST"), std::string::npos) << match.host.after_screen;
    EXPECT_NE(match.host.after_screen.find("ada"), std::string::npos) << match.host.after_screen;
    EXPECT_NE(match.host.after_screen.find("bob"), std::string::npos) << match.host.after_screen;

    // The host's own ratings.dat rated the same match by the game itself, from the same start.
    std::string error;
    std::unique_ptr<RatingStore> store = open_rating_store(database.string(), error);
    ASSERT_NE(store, nullptr) << error;
    // New names come in at the year: the game's at its machine's, the server's at its own (a
    // host's clock chooses nothing on the server's list). The rule moves both alike from there.
    const std::map<std::string, int16_t> by_game = ratings_in(bytes_of(first / "host" / "ratings.dat"));
    ASSERT_EQ(by_game.size(), 2u);
    EXPECT_NE(by_game.at("ada"), by_game.at("bob"));
    const int game_start = (by_game.at("ada") + by_game.at("bob")) / 2;
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    const int server_start = parts.tm_year + 1900;
    std::map<std::string, int16_t> expected;
    for (const auto& [name, rating] : by_game) {
        expected[name] = static_cast<int16_t>(rating - game_start + server_start);
    }
    EXPECT_EQ(ratings_in(*store), expected);
    expect_recordings_verify(first);
    for (const char* side : {"host", "guest"}) {
        EXPECT_EQ(bytes_of(first / side / "secret.dat").size(), 65u) << side;
    }

    // A new guest of his own secret calls himself bob too: refused, and the list stands.
    const fs::path second = directory.path() / "second";
    fs::create_directories(second / "host");
    fs::copy_file(first / "host" / "secret.dat", second / "host" / "secret.dat");
    const MatchRun taken = run_rated_relay_match(second, PAIRFALL_DATA_DIR, server.port(), MATCH_TIMEOUT_S, 5555);
    ASSERT_TRUE(taken.ended) << taken.host_errors << taken.guest_errors;
    for (const PeerResult* side : {&taken.host, &taken.guest}) {
        EXPECT_NE(side->after_screen.find("The server did not rate the match:"), std::string::npos)
            << side->after_screen;
    }
    EXPECT_EQ(taken.host.after_screen, taken.guest.after_screen);
    EXPECT_NE(taken.guest_errors.find("pairfall: The server did not rate the match: "), std::string::npos)
        << taken.guest_errors;
    EXPECT_EQ(std::count(taken.guest_errors.begin(), taken.guest_errors.end(), '\n'), 1) << taken.guest_errors;
    EXPECT_EQ(ratings_in(*store), expected);
    expect_recordings_verify(second);
    EXPECT_EQ(server.stop(), 0) << server.errors();
}

// Two server processes that share one PostgreSQL database (the test's own server) keep one list:
// a match rated through the one is on the list the other shows after the next.
TEST(RatedOnline, TwoServersOnOnePostgresqlDatabaseKeepOneList)
{
    PostgresServer postgres;
    if (!postgres.missing().empty()) {
        GTEST_SKIP() << postgres.missing();
    }
    const std::vector<std::string> rated = {"--max-rate", "1000000", "--database", postgres.url(), "--game-data",
                                            PAIRFALL_DATA_DIR};
    ServerProcess one(rated);
    ServerProcess other(rated);
    ASSERT_TRUE(one.listening()) << one.errors();
    ASSERT_TRUE(other.listening()) << other.errors();
    TempDir directory;
    const fs::path first = directory.path() / "first";
    const MatchRun match = run_rated_relay_match(first, PAIRFALL_DATA_DIR, one.port(), MATCH_TIMEOUT_S);
    ASSERT_TRUE(match.ended) << match.host_errors << match.guest_errors;
    ASSERT_EQ(match.host_errors + match.guest_errors, "");
    std::string error;
    std::unique_ptr<RatingStore> store = open_rating_store(postgres.url(), error);
    ASSERT_NE(store, nullptr) << error;
    const std::map<std::string, int16_t> after_first = ratings_in(*store);
    ASSERT_EQ(after_first.size(), 2u);

    // The same two players, by their secrets, through the other server.
    const fs::path second = directory.path() / "second";
    for (const char* side : {"host", "guest"}) {
        fs::create_directories(second / side);
        fs::copy_file(first / side / "secret.dat", second / side / "secret.dat");
    }
    const MatchRun again = run_rated_relay_match(second, PAIRFALL_DATA_DIR, other.port(), MATCH_TIMEOUT_S, 5555);
    ASSERT_TRUE(again.ended) << again.host_errors << again.guest_errors;
    EXPECT_EQ(again.host_errors + again.guest_errors, "");
    EXPECT_EQ(again.host.after_screen, again.guest.after_screen);
    const std::map<std::string, int16_t> after_second = ratings_in(*store);
    ASSERT_EQ(after_second.size(), 2u);
    EXPECT_NE(after_second, after_first);
    // The rule moves as much as it takes: the two ratings still sum to two starts.
    EXPECT_EQ(after_second.at("ada") + after_second.at("bob"), after_first.at("ada") + after_first.at("bob"));
    for (const auto& [name, rating] : after_second) {
        EXPECT_NE(again.host.after_screen.find(name), std::string::npos) << again.host.after_screen;
        EXPECT_NE(again.host.after_screen.find(std::to_string(rating)), std::string::npos) << again.host.after_screen;
    }
    EXPECT_EQ(one.stop(), 0) << one.errors();
    EXPECT_EQ(other.stop(), 0) << other.errors();
}

// A guest whose program reports scores the match did not reach: the server's replay says so, both
// sides are shown that one line, nothing is rated, and the server keeps the match for a look.
TEST(RatedOnline, AForgedEndIsRefusedOnBothMachinesAndRatesNothing)
{
    TempDir directory;
    const fs::path database = directory.path() / "ratings.sqlite";
    ServerProcess server({"--max-rate", "1000000", "--database", database.string(), "--game-data", PAIRFALL_DATA_DIR});
    ASSERT_TRUE(server.listening()) << server.errors();
    const MatchRun match =
        run_rated_relay_match(directory.path() / "match", PAIRFALL_DATA_DIR, server.port(), MATCH_TIMEOUT_S, 4321, true);
    ASSERT_TRUE(match.ended) << match.host_errors << match.guest_errors;
    const std::string line =
        "pairfall: The server did not rate the match: the right side reports an end the replay does not reach.\n";
    EXPECT_EQ(match.host_errors, line);
    EXPECT_EQ(match.guest_errors, line);
    EXPECT_EQ(match.host.after_screen, match.guest.after_screen);
    EXPECT_NE(match.host.after_screen.find("the right side reports an end"), std::string::npos) << match.host.after_screen;
    std::string error;
    std::unique_ptr<RatingStore> store = open_rating_store(database.string(), error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_TRUE(store->list(100).empty());
    ASSERT_TRUE(fs::is_directory(directory.path() / "disputed"));
    EXPECT_EQ(std::distance(fs::directory_iterator(directory.path() / "disputed"), fs::directory_iterator()), 1);
    EXPECT_NE(server.errors().find("is not rated: the right side reports an end the replay does not reach"),
              std::string::npos)
        << server.errors();
    EXPECT_EQ(server.stop(), 0);
}

// The window's program in the background in its own play directory, on SDL's dummy drivers; its
// standard output and error in out.txt and errors.txt, its process id in pid.
void start_program(const fs::path& directory, const std::string& arguments)
{
    make_play_directory(directory, PAIRFALL_DATA_DIR);
    const std::string command = "cd '" + directory.string() + "' && { (SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec " +
                                PAIRFALL_BINARY + std::string(" --here ") + arguments +
                                " < /dev/null > out.txt 2> errors.txt) & echo $! > pid; }";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// After its line the program plays on alone until it is stopped.
void stop_program(const fs::path& directory)
{
    std::system(("kill -KILL $(cat '" + (directory / "pid").string() + "') 2>/dev/null").c_str());
}

// Players who did not both ask for a rated match are told so on both machines as soon as the
// second comes, each in one line that says what the other asked, before anything is played:
// nobody waits for a report that never comes.
TEST(RatedOnline, PlayersWhoDidNotBothAskForARatedMatchAreToldAtOnceOnBothSides)
{
    struct Case {
        const char* opener_rated;
        const char* joiner_rated;
        std::string opener_line, joiner_line;
    };
    const Case cases[] = {
        {" --rated", "", "pairfall: No match: the other player joined without --rated, and this match is rated.\n",
         "pairfall: No match: this match is rated: join it with --rated.\n"},
        {"", " --rated", "pairfall: No match: the other player joined with --rated, and this match is not rated.\n",
         "pairfall: No match: this match is not rated: join it without --rated.\n"},
    };
    TempDir directory;
    ServerProcess server({"--database", (directory.path() / "ratings.sqlite").string(), "--game-data", PAIRFALL_DATA_DIR});
    ASSERT_TRUE(server.listening()) << server.errors();
    const std::string at = "127.0.0.1:" + std::to_string(server.port());
    int run = 0;
    for (const Case& c : cases) {
        const fs::path opener = directory.path() / ("opener-" + std::to_string(run));
        const fs::path joiner = directory.path() / ("joiner-" + std::to_string(run++));
        start_program(opener, "--online " + at + c.opener_rated);
        const uint64_t code = code_written(opener / "out.txt", 10'000);
        ASSERT_NE(code, 0u) << text_of(opener / "errors.txt");
        start_program(joiner, "--join " + invite_code_text(code) + " --server " + at + c.joiner_rated);
        // Far less than the minute a rated side waits for the other's report.
        std::string opener_said, joiner_said;
        for (int i = 0; i < 1000 && (opener_said.find('\n') == std::string::npos ||
                                     joiner_said.find('\n') == std::string::npos); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            opener_said = text_of(opener / "errors.txt");
            joiner_said = text_of(joiner / "errors.txt");
        }
        stop_program(opener);
        stop_program(joiner);
        EXPECT_EQ(opener_said, c.opener_line);
        EXPECT_EQ(joiner_said, c.joiner_line);
    }
    EXPECT_EQ(server.stop(), 0) << server.errors();

    // A server without a rating list says so to a player with --rated as soon as he asks.
    ServerProcess plain;
    ASSERT_TRUE(plain.listening()) << plain.errors();
    const fs::path alone = directory.path() / "alone";
    start_program(alone, "--online 127.0.0.1:" + std::to_string(plain.port()) + " --rated");
    std::string said;
    for (int i = 0; i < 1000 && said.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        said = text_of(alone / "errors.txt");
    }
    stop_program(alone);
    EXPECT_EQ(said, "pairfall: No match: this server keeps no rating list: play without --rated.\n");
    EXPECT_EQ(plain.stop(), 0) << plain.errors();
}

}  // namespace
