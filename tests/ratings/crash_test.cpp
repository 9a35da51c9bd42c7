#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "tests/support/crash_runs.h"
#include "ratings_fixture.h"

namespace {

// The store driver in a directory, its standard output on a pipe.
class Driver {
public:
    explicit Driver(const std::filesystem::path& directory)
    {
        int pipe_ends[2] = {-1, -1};
        if (::pipe(pipe_ends) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(pipe_ends[1], STDOUT_FILENO);
            ::close(pipe_ends[0]);
            ::close(pipe_ends[1]);
            if (::chdir(directory.c_str()) == 0) {
                ::execl(RATING_STORE_DRIVER, RATING_STORE_DRIVER, static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
        ::close(pipe_ends[1]);
        output_ = pipe_ends[0];
    }
    ~Driver()
    {
        if (output_ >= 0) {
            ::close(output_);
        }
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Waits until the driver has done its first store; false when it ended or never began.
    bool first_store_done()
    {
        char byte = 0;
        return output_ >= 0 && ::read(output_, &byte, 1) == 1;
    }

    // Killed, and how many stores it reported done after the first.
    long kill_and_count()
    {
        if (pid_ <= 0) {
            return -1;
        }
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        long stores = 0;
        char buffer[4096];
        for (ssize_t got = 0; (got = ::read(output_, buffer, sizeof buffer)) > 0;) {
            stores += got;
        }
        return stores;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

TEST(RatingsCrash, AStoreKilledAtAnyMomentLeavesTheOldFileOrTheNewOne)
{
    TempDir dir;
    std::vector<int16_t> ratings(50, 500);
    ratings[1] = 2222;
    const std::vector<uint8_t> old_file = entries_rated(ratings);
    ratings[1] = 1111;
    const std::vector<uint8_t> new_file = entries_rated(ratings);
    dir.write(RATINGS_FILE, old_file);

    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> run_us(0, 15000);
    long stores = 0;
    int rounds = 0;
    const int most_rounds = crash_runs(250);
    // Each run is killed at a random moment of its storing, until thousands of stores were done,
    // within a bounded number of runs; a long run kills every one of its runs.
    const long enough_stores = most_rounds > 250 ? LONG_MAX : 2000;
    for (; rounds < most_rounds && stores < enough_stores; ++rounds) {
        Driver driver(dir.path());
        ASSERT_TRUE(driver.first_store_done()) << "the driver did not store";
        std::this_thread::sleep_for(std::chrono::microseconds(run_us(random)));
        stores += 1 + driver.kill_and_count();

        std::ifstream in(dir.path() / RATINGS_FILE, std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_TRUE(file == old_file || file == new_file) << "round " << rounds << ": " << file.size() << " bytes";
    }
    RecordProperty("stores", std::to_string(stores));
    RecordProperty("kills", std::to_string(rounds));
}

}  // namespace
