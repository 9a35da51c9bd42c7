/*
 * Checks that a rating store stays consistent when a writing process is killed or when two write
 * at once, on SQLite and on PostgreSQL. The writers are separate processes made by fork and execl,
 * so SIGKILL ends one with no cleanup of its own. Each test then looks from two sides: raw SQL
 * through sqlite_answer or psql_answer, and the store's own list through expect_whole. A crash
 * test keeps one store for all its runs, so each run starts from what the killed writers before it
 * left.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "postgres_server.h"
#include "server/store/rating_store.h"
#include "tests/support/crash_runs.h"
#include "tests/support/temp_dir.h"

namespace {

// Every player's rating is the one his latest match left him; this many are not.
constexpr const char* NOT_AS_LAST_MATCH =
    "SELECT count(*) FROM players p WHERE p.rating <> (SELECT CASE WHEN m.left_name = p.name THEN m.left_after"
    " ELSE m.right_after END FROM matches m WHERE m.left_name = p.name OR m.right_name = p.name"
    " ORDER BY m.id DESC LIMIT 1)";

// The writer killed at a random moment after its first rated match.
void kill_writer_midway(const std::string& where, std::mt19937& random)
{
    int pipe_ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t pid = ::fork();
    // The child's standard output becomes the pipe and the child becomes the writer. _exit is
    // reached only if execl fails, and skips the exit handlers inherited from the test.
    if (pid == 0) {
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        ::execl(STORE_WRITER, STORE_WRITER, where.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    // With the parent's write end closed, a writer that dies before its first match gives end of
    // file here instead of a read that blocks for ever.
    char byte = 0;
    const bool began = ::read(pipe_ends[0], &byte, 1) == 1;
    ::close(pipe_ends[0]);
    // Up to 40 ms more, so that the kill falls at a different point of the later matches in each
    // run.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40'000)(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Checked only after waitpid, because a failed ASSERT returns from this function at once and
    // would leave the child unreaped.
    ASSERT_TRUE(began) << "the writer rated nothing";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";
}

// What the store holds after the kill: a list of those who played (two to six of them) that adds
// up to what they came in with, what one lost the other gained.
void expect_whole(const std::string& where)
{
    std::string error;
    auto store = open_rating_store(where, error);
    ASSERT_NE(store, nullptr) << error;
    const std::vector<ListEntry> list = store->list(100);
    EXPECT_GE(list.size(), 2u);
    EXPECT_LE(list.size(), 6u);
    int sum = 0;
    for (const ListEntry& entry : list) {
        sum += entry.rating;
    }
    // A match stored for one side only would shift the sum: three players must add up to 3 * 2027
    // = 6081.
    EXPECT_EQ(sum, static_cast<int>(list.size()) * 2027);
}

// Two processes that rate at once on one store: every match of both in the one list.
void two_writers_at_once(const std::string& where, const std::function<std::string(const char*)>& answer)
{
    constexpr int MATCHES = 150;
    pid_t pids[2];
    // Both are started before either is waited for, so that their matches overlap.
    for (pid_t& pid : pids) {
        pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::execl(STORE_WRITER, STORE_WRITER, where.c_str(), std::to_string(MATCHES).c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    for (pid_t pid : pids) {
        int status = -1;
        ::waitpid(pid, &status, 0);
        // The writer returns 1 at the first match the store refuses, so status 0 means all 150
        // were accepted.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(answer("SELECT count(*) FROM matches"), std::to_string(2 * MATCHES));
    EXPECT_EQ(answer(NOT_AS_LAST_MATCH), "0");
    expect_whole(where);
    // Both processes use the same six names, so a player entered twice would show as a seventh
    // row.
    EXPECT_EQ(answer("SELECT count(*) FROM players"), "6");
}

std::string sqlite_answer(const std::string& file, const char* sql)
{
    sqlite3* db = nullptr;
    // Stays if opening, preparing or stepping fails, and so matches no expected value.
    std::string text = "no answer";
    sqlite3_stmt* statement = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database; write
    // access lets SQLite roll back what a killed writer left half done.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    // The text was copied first, since finalizing frees the column's memory; the statement must go
    // before the connection can close.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return text;
}

std::string psql_answer(const std::string& url, const char* sql)
{
    // -qAt prints the bare value, and 2>&1 brings psql's error message into the text, where the
    // failed comparison shows it.
    const std::string command = "psql -qAt '" + url + "' -c \"" + sql + "\" 2>&1";
    std::string text;
    if (std::FILE* out = ::popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, out) != nullptr) {
            text += line;
        }
        ::pclose(out);
    }
    // Turns "0\n" into "0", so that answers compare as sqlite_answer's do.
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

TEST(RatingStoreShared, TwoProcessesRatingAtOnceKeepOneListOnSqlite)
{
    TempDir dir;
    const std::string file = (dir.path() / "ratings.sqlite").string();
    two_writers_at_once(file, [&](const char* sql) { return sqlite_answer(file, sql); });
}

TEST(RatingStoreShared, TwoProcessesRatingAtOnceKeepOneListOnPostgresql)
{
    PostgresServer server;
    if (!server.missing().empty()) {
        GTEST_SKIP() << server.missing();
    }
    two_writers_at_once(server.url(), [&](const char* sql) { return psql_answer(server.url(), sql); });
}

TEST(RatingStoreCrash, AWriterKilledAtAnyMomentLeavesTheSqliteFileWhole)
{
    TempDir dir;
    const std::string file = (dir.path() / "ratings.sqlite").string();
    std::mt19937 random(std::random_device{}());
    for (int run = 0; run < crash_runs(8); ++run) {
        kill_writer_midway(file, random);
        // A sound file gives the single row "ok"; otherwise the first problem found comes back as
        // the answer.
        EXPECT_EQ(sqlite_answer(file, "PRAGMA integrity_check"), "ok") << "run " << run;
        EXPECT_EQ(sqlite_answer(file, NOT_AS_LAST_MATCH), "0") << "run " << run;
        expect_whole(file);
    }
}

TEST(RatingStoreCrash, AWriterOrTheDatabaseServerKilledLeavesPostgresqlWhole)
{
    PostgresServer server;
    if (!server.missing().empty()) {
        GTEST_SKIP() << server.missing();
    }
    std::string error;
    // A server process whose connection outlives the database server's crash.
    const std::unique_ptr<RatingStore> kept_open = open_rating_store(server.url(), error);
    ASSERT_NE(kept_open, nullptr) << error;
    std::mt19937 random(std::random_device{}());
    for (int run = 0; run < crash_runs(4); ++run) {
        kill_writer_midway(server.url(), random);
        // Odd runs also restart the server; even ones test the killed writer alone.
        if (run % 2 == 1) {
            // The database server itself stopped as a crash stops it, and started again.
            ASSERT_TRUE(server.restart());
        }
        EXPECT_EQ(psql_answer(server.url(), NOT_AS_LAST_MATCH), "0") << "run " << run;
        expect_whole(server.url());
        // After a restart this passes only if the store opened before the loop can still answer.
        EXPECT_EQ(kept_open->list(100).size(), std::stoul(psql_answer(server.url(), "SELECT count(*) FROM players")))
            << "run " << run;
    }
}

}  // namespace
