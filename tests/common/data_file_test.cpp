/*
 * Checks which names read_data_file accepts, how its size bound works and which errno it leaves
 * when it refuses. The first case builds one directory entry of each kind and reads them all under
 * a bound of 1000 bytes. The second reads a kernel file, whose stated size says nothing of its
 * contents.
 */
#include "common/data_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> counting(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // The cast keeps the low eight bits: index 37 gives 259, stored as 3. The pattern repeats
        // only after 256 bytes, so a shifted or lost block shows in the comparison.
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    return bytes;
}

TEST(ReadDataFile, ReadsAnOrdinaryFileWholeUpToItsBoundAndNothingElse)
{
    TempDir dir;
    dir.write("empty.dat", {});
    dir.write("bound.dat", counting(1000));
    dir.write("over.dat", counting(1001));
    fs::create_directory(dir.path() / "directory.dat");
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.dat").c_str(), 0600), 0);
    fs::create_symlink(dir.path() / "bound.dat", dir.path() / "link.dat");
    fs::create_symlink(dir.path() / "absent.dat", dir.path() / "broken.dat");
    struct Case {
        const char* name;
        size_t size;   // read, when errno is 0
        int error;
    };
    // The bound itself is allowed and one byte more is not. Links are followed, so a broken one
    // reports the same error as an absent file.
    const Case cases[] = {
        {"empty.dat", 0, 0},
        {"bound.dat", 1000, 0},
        {"link.dat", 1000, 0},
        {"over.dat", 0, EFBIG},
        {"absent.dat", 0, ENOENT},
        {"broken.dat", 0, ENOENT},
        {"directory.dat", 0, EISDIR},
        // Not waited on for a writer that never comes.
        {"pipe.dat", 0, EINVAL},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that an error left by an earlier one cannot pass for this
        // one's.
        errno = 0;
        const std::optional<std::vector<uint8_t>> bytes = read_data_file(c.name, 1000);
        if (c.error == 0) {
            ASSERT_TRUE(bytes.has_value()) << c.name;
            EXPECT_EQ(*bytes, counting(c.size)) << c.name;
        } else {
            EXPECT_FALSE(bytes.has_value()) << c.name;
            EXPECT_EQ(errno, c.error) << c.name;
        }
    }
}

// A file that says it is empty and holds more (as the kernel's files do) is read as far as it goes,
// and never past the bound.
TEST(ReadDataFile, AFileLongerThanItsStatedSizeIsReadWholeOrRefusedAtTheBound)
{
    const char* name = "/proc/self/status";
    struct stat info {};
    ASSERT_EQ(::stat(name, &info), 0);
    ASSERT_EQ(info.st_size, 0) << "the case needs a file whose stated size is 0";
    const std::optional<std::vector<uint8_t>> whole = read_data_file(name, 1 << 20);
    ASSERT_TRUE(whole.has_value());
    EXPECT_GT(whole->size(), 100u);
    EXPECT_EQ(std::string(whole->begin(), whole->begin() + 5), "Name:");
    errno = 0;
    EXPECT_FALSE(read_data_file(name, 10).has_value());
    EXPECT_EQ(errno, EFBIG);
}

}  // namespace
