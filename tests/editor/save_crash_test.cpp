#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "common/level_record.h"
#include "tests/game/temp_dir.h"

namespace {

std::vector<uint8_t> read_all(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program saving level.dat over and over is killed at random moments: each time the file must
// be whole, either as it was before a save or as that save made it.
TEST(EditorSaveCrash, KilledWhileSavingLeavesTheOldFileOrTheNew)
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
    for (int round = 0; round < 40; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl(SAVE_LOOP_BINARY, SAVE_LOOP_BINARY, dir.path().c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        kills += WIFSIGNALED(status);
        ASSERT_FALSE(WIFEXITED(status)) << "save_loop ended by itself with status " << WEXITSTATUS(status);
        const std::vector<uint8_t> now = read_all(dir.path() / "level.dat");
        ASSERT_TRUE(now == levels || now == other) << "round " << round << ": " << now.size() << " bytes";
    }
    EXPECT_EQ(kills, 40);
}

}  // namespace
