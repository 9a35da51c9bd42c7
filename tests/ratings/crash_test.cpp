#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "tests/support/crash_runs.h"
#include "ratings_fixture.h"

namespace {

// The store driver in a directory, its standard output on a pipe.
class Driver {
public:
    // Stores into entry, alternating between two ratings.
    Driver(const std::filesystem::path& directory, int entry, int16_t first, int16_t second)
    {
        const std::string arguments[3] = {std::to_string(entry), std::to_string(first), std::to_string(second)};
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
                ::execl(RATING_STORE_DRIVER, RATING_STORE_DRIVER, arguments[0].c_str(), arguments[1].c_str(),
                        arguments[2].c_str(), static_cast<char*>(nullptr));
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

    // Killed, and what it wrote after its first store: an "s" for every store, an "L" for an update
    // of its entry that another writer lost.
    std::string kill_and_collect()
    {
        if (pid_ <= 0) {
            return "never ran";
        }
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        std::string written;
        char buffer[4096];
        for (ssize_t got = 0; (got = ::read(output_, buffer, sizeof buffer)) > 0;) {
            written.append(buffer, static_cast<size_t>(got));
        }
        return written;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

// Two writers store into two entries of one file at once, as two games in one play directory do,
// and both are killed at random moments of their storing. After every kill the file is whole, each
// entry holds one of its writer's ratings, neither writer ever found its entry written back to an
// older rating, and at most the one temporary file of the store cut short is left, which the next
// store takes over.
TEST(RatingsCrash, TwoStoresKilledAtAnyMomentLeaveAWholeFileLoseNoUpdateAndLeaveNoFilesBehind)
{
    TempDir dir;
    std::vector<int16_t> ratings(50, 500);
    std::vector<std::vector<uint8_t>> whole_files;
    for (const int16_t first : {2222, 1111}) {
        for (const int16_t second : {4444, 3333}) {
            ratings[1] = first;
            ratings[2] = second;
            whole_files.push_back(entries_rated(ratings));
        }
    }
    dir.write(RATINGS_FILE, whole_files[0]);
    const std::string temporary = std::string(RATINGS_FILE) + ".tmp";

    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> run_us(0, 15000);
    long stores = 0;
    int rounds = 0;
    const int most_rounds = crash_runs(150);
    // Each run is killed at a random moment of its storing, until thousands of stores were done,
    // within a bounded number of runs; a long run kills every one of its runs.
    const long enough_stores = most_rounds > 150 ? LONG_MAX : 2000;
    for (; rounds < most_rounds && stores < enough_stores; ++rounds) {
        Driver first(dir.path(), 1, 1111, 2222);
        Driver second(dir.path(), 2, 3333, 4444);
        ASSERT_TRUE(first.first_store_done()) << "the first driver did not store";
        ASSERT_TRUE(second.first_store_done()) << "the second driver did not store";
        std::this_thread::sleep_for(std::chrono::microseconds(run_us(random)));
        for (Driver* driver : {&first, &second}) {
            const std::string written = driver->kill_and_collect();
            ASSERT_EQ(written.find('L'), std::string::npos) << "round " << rounds << ": an update was lost";
            stores += 1 + static_cast<long>(written.size());
        }

        std::ifstream in(dir.path() / RATINGS_FILE, std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_NE(std::find(whole_files.begin(), whole_files.end(), file), whole_files.end())
            << "round " << rounds << ": " << file.size() << " bytes";
        const std::vector<std::string> names = dir.names();
        ASSERT_TRUE(names == std::vector<std::string>{RATINGS_FILE} ||
                    names == (std::vector<std::string>{RATINGS_FILE, temporary}))
            << "round " << rounds << ": " << names.size() << " files";
    }
    HeadlessBackend backend;
    boot_machine(backend);
    PlayerRecord record;
    record.entry_index = 1;
    record.rating = 1111;
    ASSERT_EQ(run_ratings(record, RatingsMode::STORE_RESULT, "", RATINGS_FILE), RATINGS_DONE);
    EXPECT_EQ(dir.names(), std::vector<std::string>{RATINGS_FILE}) << "a store left a file behind";
    RecordProperty("stores", std::to_string(stores));
    RecordProperty("kills", std::to_string(2 * rounds));
}

}  // namespace
