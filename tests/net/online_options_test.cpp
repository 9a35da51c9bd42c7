/*
 * Checks how the game's command line and its ini file turn into network options. Each test feeds
 * words through the real flag table, or writes an ini file and reads it, then looks at the
 * resulting fields. Two kinds of refusal are kept apart: a word that is malformed in itself makes
 * the parse result BAD, while well-formed flags that do not go together are found by asking
 * options_conflict about the filled options, where an empty text means no conflict.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "game/options/invite_code.h"
#include "game/options/options.h"
#include "tests/support/temp_dir.h"

namespace {

// The options are kept beside the result because a conflict is looked for in them after the parse,
// not reported by the result.
struct Parsed {
    CommandLineResult result;
    Options options;
};

Parsed parse(std::vector<std::string> words)
{
    // The program's name takes the place of argv[0]. It goes in before the pointers are gathered,
    // since an insertion may move the strings and leave earlier pointers dangling.
    words.insert(words.begin(), "pairfall");
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // Starts as BAD with default options, so each call is independent of the ones before it.
    Parsed parsed{CommandLineResult::BAD, {}};
    parsed.result = parse_command_line<Options>("pairfall", "", game_flags(), int(argv.size()), argv.data(), parsed.options);
    return parsed;
}

TEST(OnlineOptions, OnlineOpensAMatchAndJoinTellsACodeFromAHostByItsPlus)
{
    const Parsed online = parse({"--online"});
    EXPECT_EQ(online.options.net_role, NetRole::ONLINE);
    EXPECT_EQ(online.options.net_server, "") << "pairfall.ini's or the default";
    const Parsed named = parse({"--online", "relay.example:9000"});
    EXPECT_EQ(named.options.net_server, "relay.example");
    EXPECT_EQ(named.options.net_server_port, 9000);
    const Parsed code = parse({"--join", "+k7q2xw4m", "--server", "10.0.0.1"});
    EXPECT_EQ(code.options.net_role, NetRole::JOIN);
    EXPECT_TRUE(code.options.net_by_code);
    // Codes are compared by parsed value, so lower case without a hyphen, "+k7q2xw4m", must equal
    // "K7Q2-XW4M". The plus only marks the word as a code.
    EXPECT_EQ(code.options.net_code, *parse_invite_code("K7Q2-XW4M"));
    EXPECT_EQ(code.options.net_server_port, 7451);
    EXPECT_EQ(options_conflict(code.options), "");
    const Parsed host = parse({"--join", "10.0.0.2"});
    EXPECT_FALSE(host.options.net_by_code);
    EXPECT_EQ(host.options.net_host, "10.0.0.2");
    EXPECT_EQ(host.options.net_port, 7450) << "a LAN's direct join stays as it was";
    EXPECT_EQ(parse({"--join", "+K7Q2-XW4"}).result, CommandLineResult::BAD) << "a code one character short";
    EXPECT_EQ(parse({"--join", "+K7Q2-XW4U"}).result, CommandLineResult::BAD) << "U is no character of a code";
    EXPECT_EQ(parse({"--server", "relay:0"}).result, CommandLineResult::BAD);
    // What does not go together is said.
    EXPECT_NE(options_conflict(parse({"--online", "--join", "+K7Q2-XW4M"}).options), "");
    EXPECT_NE(options_conflict(parse({"--host", "--join", "+K7Q2-XW4M"}).options), "");
    // A server alone names no match to open or join, and beside a direct address it would have
    // nothing to do.
    EXPECT_NE(options_conflict(parse({"--server", "relay"}).options), "");
    EXPECT_NE(options_conflict(parse({"--server", "relay", "--join", "10.0.0.2"}).options), "");
    // Only a server rates a match between two machines.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--rated", "--host"}, std::vector<std::string>{"--rated", "--join", "10.0.0.2"}}) {
        EXPECT_EQ(options_conflict(parse(words).options), "--rated goes with --online or --join +CODE: a server rates the match")
            << words[1];
    }
    EXPECT_EQ(options_conflict(parse({"--rated", "--online", "relay"}).options), "");
    EXPECT_EQ(options_conflict(parse({"--rated", "--join", "+K7Q2-XW4M"}).options), "");
}

TEST(OnlineOptions, PairfallIniNamesTheServerWrittenCommentedAndReadWhenGiven)
{
    TempDir directory;
    write_ini_where_missing();
    std::ifstream written_file(INI_FILE_NAME);
    const std::string written{std::istreambuf_iterator<char>(written_file), {}};
    // The line breaks on both sides make the search match a whole line, with the semicolon at its
    // very start.
    EXPECT_NE(written.find("\n; server = localhost:7451\n"), std::string::npos) << written;
    Options untouched;
    read_game_ini(untouched);
    EXPECT_EQ(untouched.ini_server, "") << "commented out, as written";

    struct Case {
        const char* line;
        std::string server;
        uint16_t port;
        std::string complaint;
    };
    const Case cases[] = {
        {"server = relay.example", "relay.example", 7451, ""},
        {"server = 192.0.2.1:9000", "192.0.2.1", 9000, ""},
        {"server = relay:99999", "", 0, "pairfall: pairfall.ini line 2: server is host or host:port, not \"relay:99999\"; passed over\n"},
        {"server = :7451", "", 0, "pairfall: pairfall.ini line 2: server is host or host:port, not \":7451\"; passed over\n"},
    };
    for (const Case& c : cases) {
        std::ofstream(INI_FILE_NAME) << "[pairfall]\n" << c.line << "\nkey_names = on\n";
        std::FILE* complaints = std::tmpfile();
        Options read;
        read_game_ini(read, complaints);
        // The same stream was just written to, and C requires a repositioning before it is read.
        std::rewind(complaints);
        // Holds up to 255 bytes of complaint; a longer expected text would be cut and fail the
        // comparison.
        char said[256] = {};
        const size_t got = std::fread(said, 1, sizeof said - 1, complaints);
        std::fclose(complaints);
        EXPECT_EQ(std::string(said, got), c.complaint) << c.line;
        EXPECT_EQ(read.ini_server, c.server) << c.line;
        // A refused line leaves the server empty, and then nothing is claimed about the port.
        if (!c.server.empty()) {
            EXPECT_EQ(read.ini_server_port, c.port) << c.line;
        }
        EXPECT_TRUE(read.key_names) << "the rest of the section is read as before";
        // The ini's server has a field of its own, so it does not count as the lone --server that
        // the test above expects to conflict.
        EXPECT_EQ(options_conflict(read), "") << "a server in the file is no --server";
    }
}

}  // namespace

namespace {

// --watch takes a code and goes with --server and --watch-delay only; --watch-delay goes with it.
TEST(OnlineOptions, WatchTakesACodeAndADelayAndGoesWithNoRoleOfAPlayer)
{
    const Parsed watch = parse({"--watch", "+k7q2-xw4m", "--watch-delay", "12", "--server", "relay.example"});
    ASSERT_EQ(watch.result, CommandLineResult::RUN);
    EXPECT_EQ(watch.options.net_role, NetRole::WATCH);
    EXPECT_EQ(watch.options.net_code, *parse_invite_code("K7Q2-XW4M"));
    EXPECT_EQ(watch.options.watch_delay_s, 12);
    EXPECT_EQ(options_conflict(watch.options), "");
    EXPECT_EQ(parse({"--watch", "+K7Q2-XW4M"}).options.watch_delay_s, 5) << "a few seconds unless given";
    EXPECT_EQ(parse({"--watch", "+K7Q2-XW4M", "--watch-delay", "0"}).result, CommandLineResult::RUN)
        << "the server's least applies";
    // Too large, negative, followed by a unit, and empty: the whole word must be a number in
    // range.
    for (const char* delay : {"601", "-1", "5s", ""}) {
        EXPECT_EQ(parse({"--watch", "+K7Q2-XW4M", "--watch-delay", delay}).result, CommandLineResult::BAD) << delay;
    }
    EXPECT_EQ(parse({"--watch", "+K7Q2-XW4"}).result, CommandLineResult::BAD);
    // --online stands both after and before --watch, so the conflict must be found whichever role
    // was given last. Each entry needs at least two words, because the failure message prints the
    // first two.
    const std::vector<std::vector<std::string>> clashes = {
        {"--watch", "+K7Q2-XW4M", "--online"},       {"--online", "--watch", "+K7Q2-XW4M"},
        {"--host", "--watch", "+K7Q2-XW4M"},         {"--watch", "+K7Q2-XW4M", "--join", "10.0.0.2"},
        {"--watch", "+K7Q2-XW4M", "--join", "+K7Q2-XW4M"}, {"--watch-delay", "3"},
        {"--watch", "+K7Q2-XW4M", "--computer", "left"},
    };
    for (const auto& words : clashes) {
        EXPECT_NE(options_conflict(parse(words).options), "") << words[0] << ' ' << words[1];
    }
}

}  // namespace
