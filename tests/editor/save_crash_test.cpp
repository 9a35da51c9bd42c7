#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "common/level_record.h"
#include "editor/level_set.h"
#include "tests/support/crash_runs.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<uint8_t> read_all(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

pid_t start_save_loop(const std::filesystem::path& directory)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl(SAVE_LOOP_BINARY, SAVE_LOOP_BINARY, directory.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Two programs saving level.dat over and over at once are killed at random moments: each time the
// file must be whole, either as it was before a save or as a save made it, and at most the one
// temporary file of the save cut short is left, which the next save takes over.
TEST(EditorSaveCrash, TwoSavesKilledAtAnyMomentLeaveTheOldFileOrTheNewAndNoFilesBehind)
{
    TempDir dir;
    std::vector<uint8_t> levels(40 * LEVEL_RECORD_SIZE);
    for (size_t i = 0; i < levels.size(); ++i) {
        levels[i] = static_cast<uint8_t>(i % 16);
    }
    levels[LEVEL_FALL_TICKS_OFFSET] = 1;
    dir.write("level.dat", levels);
    std::vector<uint8_t> other = levels;
    other[LEVEL_FALL_TICKS_OFFSET] = 2;

    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> delay_us(0, 20000);
    int kills = 0;
    const int rounds = crash_runs(40);
    for (int round = 0; round < rounds; ++round) {
        const pid_t pids[2] = {start_save_loop(dir.path()), start_save_loop(dir.path())};
        ASSERT_GE(pids[0], 0);
        ASSERT_GE(pids[1], 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        for (const pid_t pid : pids) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            kills += WIFSIGNALED(status);
            ASSERT_FALSE(WIFEXITED(status)) << "save_loop ended by itself with status " << WEXITSTATUS(status);
        }
        const std::vector<uint8_t> now = read_all(dir.path() / "level.dat");
        ASSERT_TRUE(now == levels || now == other) << "round " << round << ": " << now.size() << " bytes";
        const std::vector<std::string> names = dir.names();
        ASSERT_TRUE(names == std::vector<std::string>{"level.dat"} ||
                    names == (std::vector<std::string>{"level.dat", "level.dat.tmp"}))
            << "round " << round << ": " << names.size() << " files";
    }
    EXPECT_EQ(kills, 2 * rounds);
    LevelSet set;
    ASSERT_EQ(read_level_set(set), LevelFileStatus::READ);
    ASSERT_TRUE(write_level_set(set));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"level.dat"}) << "a save left a file behind";
    RecordProperty("kills", std::to_string(kills));
}

// The same program under a file-size limit below the file's size: its save stops part-way, as on a
// full disk, and fails (the limit's signal ignored) or ends the program (the signal's default).
// Either way the file is the old one, and a failed save leaves no temporary file behind.
TEST(EditorSaveCrash, AWriteThatFailsPartWayLeavesTheOldFile)
{
    std::vector<uint8_t> levels(3 * LEVEL_RECORD_SIZE, 7);
    levels[LEVEL_FALL_TICKS_OFFSET] = 1;
    for (const bool signal_ignored : {true, false}) {
        for (const rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{LEVEL_RECORD_SIZE}, rlim_t{levels.size() - 1}}) {
            SCOPED_TRACE(std::to_string(limit) + (signal_ignored ? " bytes, signal ignored" : " bytes"));
            TempDir dir;
            dir.write("level.dat", levels);
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                signal(SIGXFSZ, signal_ignored ? SIG_IGN : SIG_DFL);
                const rlimit small = {limit, limit};
                setrlimit(RLIMIT_FSIZE, &small);
                execl(SAVE_LOOP_BINARY, SAVE_LOOP_BINARY, dir.path().c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            if (signal_ignored) {
                ASSERT_TRUE(WIFEXITED(status));
                EXPECT_EQ(WEXITSTATUS(status), 1) << "the save did not fail";
                EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
                    << "a temporary file was left";
            } else {
                ASSERT_TRUE(WIFSIGNALED(status));
                EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
            }
            EXPECT_EQ(read_all(dir.path() / "level.dat"), levels);
        }
    }
}

}  // namespace
