#include "common/file_replace.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileReplaceTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir.path() / name).string(); }
    static std::string contents(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void put(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    TempDir dir;
};

TEST_F(FileReplaceTest, ReplacesWholeAndLeavesNoTemporaryFile)
{
    const std::string file = path("ratings.dat");
    put(file, "old contents");
    const std::vector<uint8_t> bytes = {'n', 'e', 'w', 0, 0xFF};
    ASSERT_TRUE(replace_file(file.c_str(), bytes.data(), bytes.size()));
    EXPECT_EQ(contents(file), std::string("new\0\xFF", 5));
    EXPECT_EQ(names(), std::vector<std::string>{"ratings.dat"});

    // An empty file is a valid set of records too.
    ASSERT_TRUE(replace_file(file.c_str(), nullptr, 0));
    EXPECT_EQ(fs::file_size(file), 0u);

    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IRGRP, 0u) << "the new file is as readable as one the program creates";
}

TEST_F(FileReplaceTest, AFailedWriteLeavesTheOldFile)
{
    const std::string file = path("level.dat");
    put(file, "old contents");
    // No temporary file can be made in a directory that is not there.
    const std::string missing = path("no-such-dir/level.dat");
    const uint8_t byte = 1;
    EXPECT_FALSE(replace_file(missing.c_str(), &byte, 1));
    // A target that is a directory cannot be renamed over.
    fs::create_directory(path("taken"));
    EXPECT_FALSE(replace_file(path("taken").c_str(), &byte, 1));
    EXPECT_EQ(contents(file), "old contents");
    EXPECT_EQ(names(), (std::vector<std::string>{"level.dat", "taken"}));
}

TEST_F(FileReplaceTest, AReadOnlyFileIsKeptAndAnotherKeepsItsPermissions)
{
    struct Case {
        fs::perms permissions;
        bool replaced;
    };
    const Case cases[] = {
        {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
        {fs::perms::owner_read, false},
        {fs::perms::owner_read | fs::perms::owner_write, true},
        {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write, true},
    };
    const uint8_t byte = 'n';
    for (const Case& c : cases) {
        const std::string file = path("level.dat");
        fs::remove(file);
        put(file, "old contents");
        fs::permissions(file, c.permissions);
        // Root may write any file; a rename replaces even one that nobody may write.
        EXPECT_EQ(replace_file(file.c_str(), &byte, 1), c.replaced);
        EXPECT_EQ(contents(file), c.replaced ? "n" : "old contents");
        EXPECT_EQ(fs::status(file).permissions(), c.permissions);
        EXPECT_EQ(names(), std::vector<std::string>{"level.dat"});
    }
}

TEST_F(FileReplaceTest, ATemporaryFileLeftByAKilledWriterIsTakenOverByTheNextWrite)
{
    const std::string file = path("ratings.dat");
    put(file, "old contents");
    put(path("ratings.dat.tmp"), "half of a new lis");
    const uint8_t byte = 'n';
    ASSERT_TRUE(replace_file(file.c_str(), &byte, 1));
    EXPECT_EQ(contents(file), "n");
    EXPECT_EQ(names(), std::vector<std::string>{"ratings.dat"});
}

TEST_F(FileReplaceTest, ASymbolicLinkStaysAndTheFileItNamesIsReplaced)
{
    fs::create_directory(path("shared"));
    put(path("shared/ratings.dat"), "old contents");
    // A link to a link, the first relative to its own directory, and one to a file not made yet.
    fs::create_symlink("shared/ratings.dat", path("via.dat"));
    fs::create_symlink(path("via.dat"), path("ratings.dat"));
    fs::create_symlink("shared/level.dat", path("level.dat"));
    const uint8_t byte = 'n';
    ASSERT_TRUE(replace_file(path("ratings.dat").c_str(), &byte, 1));
    ASSERT_TRUE(replace_file(path("level.dat").c_str(), &byte, 1));
    for (const char* link : {"ratings.dat", "via.dat", "level.dat"}) {
        EXPECT_TRUE(fs::is_symlink(path(link))) << link;
    }
    EXPECT_EQ(contents(path("shared/ratings.dat")), "n");
    EXPECT_EQ(contents(path("shared/level.dat")), "n");
    EXPECT_EQ(names(), (std::vector<std::string>{"level.dat", "ratings.dat", "shared", "via.dat"}));
}

// Some permission bit allows writing, but not to this user: the owner may only read. Root, who may
// write anything, tries as a user with no rights of his own on the file.
TEST_F(FileReplaceTest, AFileThisUserMayNotWriteIsKeptThoughOthersMay)
{
    const std::string file = path("level.dat");
    put(file, "old contents");
    const fs::perms permissions = fs::perms::owner_read | fs::perms::group_read | fs::perms::group_write;
    fs::permissions(file, permissions);
    constexpr uid_t NOBODY = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        // Owned by that user, so the owner's bits are his; the directory lets him make and rename files.
        ASSERT_EQ(::chown(file.c_str(), NOBODY, NOBODY), 0);
        fs::permissions(dir.path(), fs::perms::all);
        ASSERT_EQ(::setegid(NOBODY), 0);
        ASSERT_EQ(::seteuid(NOBODY), 0);
    }
    const uint8_t byte = 'n';
    const bool replaced = replace_file(file.c_str(), &byte, 1);
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
        ASSERT_EQ(::setegid(0), 0);
    }
    EXPECT_FALSE(replaced);
    EXPECT_EQ(contents(file), "old contents");
    EXPECT_EQ(names(), std::vector<std::string>{"level.dat"});
}

// While one rewrite holds the lock another program's waits: it neither reads the old file nor puts
// its own in place before the first is done.
TEST_F(FileReplaceTest, ASecondWriterWaitsForTheFirstOnesLock)
{
    const std::string file = path("ratings.dat");
    put(file, "old contents");
    // The other program starts before the lock is taken: a child forked while it is held would
    // hold it too.
    int go[2] = {-1, -1};
    ASSERT_EQ(::pipe(go), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        char signal = 0;
        const uint8_t byte = 's';
        ::_exit(::read(go[0], &signal, 1) == 1 && replace_file(file.c_str(), &byte, 1) ? 0 : 1);
    }
    auto rewrite = std::make_unique<FileRewrite>(file.c_str());
    ASSERT_TRUE(rewrite->locked());
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[0]);
    ::close(go[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(contents(file), "old contents") << "the second writer did not wait";
    const uint8_t byte = 'f';
    EXPECT_TRUE(rewrite->replace(&byte, 1));
    rewrite.reset();
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contents(file), "s");
}

TEST_F(FileReplaceTest, BackupsAreCopiesNeverOverwriteEarlierOnesAndAreMadeOncePerContents)
{
    const std::string file = path("ratings.dat");
    put(file, "first");
    ASSERT_TRUE(keep_backup(file.c_str(), ".bad"));
    // A file that stays as it was (one that could not be replaced) is not kept again.
    ASSERT_TRUE(keep_backup(file.c_str(), ".bad"));
    // A copy: the kept file needs no hard links, which not every file system has.
    EXPECT_EQ(fs::hard_link_count(file), 1u);
    fs::remove(file);
    put(file, "second");
    ASSERT_TRUE(keep_backup(file.c_str(), ".bad"));
    EXPECT_EQ(contents(path("ratings.dat.bad")), "first");
    EXPECT_EQ(contents(path("ratings.dat.bad.1")), "second");
    EXPECT_EQ(names(), (std::vector<std::string>{"ratings.dat", "ratings.dat.bad", "ratings.dat.bad.1"}));
    // A copy kept under any number counts, though an earlier name is free again.
    fs::remove(path("ratings.dat.bad"));
    ASSERT_TRUE(keep_backup(file.c_str(), ".bad"));
    EXPECT_EQ(names(), (std::vector<std::string>{"ratings.dat", "ratings.dat.bad.1"}));
    EXPECT_FALSE(keep_backup(path("absent.dat").c_str(), ".bad"));
}

}  // namespace
