/*
 * Checks that a file is replaced either whole or not at all, and that backups pile up instead of
 * overwriting each other. Each test works in a temporary directory of its own, writes a starting
 * file, calls replace_file or keep_backup, and then reads the result back from the disk. Besides
 * the contents, the replacement tests compare the full list of names in the directory, which is
 * how a temporary file left behind would be noticed. Permissions are checked too, since a
 * replacement by rename brings in a new file with a mode of its own.
 */
#include "common/file_replace.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileReplaceTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir.path() / name).string(); }
    static std::string contents(const std::string& file)
    {
        // Binary mode and a read by iterators bring back zero bytes and line ends exactly as they
        // are stored.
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
        // A directory is listed in no fixed order, so the names are sorted before they are
        // compared.
        std::sort(found.begin(), found.end());
        return found;
    }

    TempDir dir;
};

TEST_F(FileReplaceTest, ReplacesWholeAndLeavesNoTemporaryFile)
{
    const std::string file = path("ratings.dat");
    put(file, "old contents");
    // The zero and the FFh would expose a write that stops at the end of a C string or treats the
    // data as text.
    const std::vector<uint8_t> bytes = {'n', 'e', 'w', 0, 0xFF};
    ASSERT_TRUE(replace_file(file.c_str(), bytes.data(), bytes.size()));
    // The length is given because a string built from the literal alone would end at the zero,
    // after three characters.
    EXPECT_EQ(contents(file), std::string("new\0\xFF", 5));
    EXPECT_EQ(names(), std::vector<std::string>{"ratings.dat"});

    // An empty file is a valid set of records too.
    ASSERT_TRUE(replace_file(file.c_str(), nullptr, 0));
    EXPECT_EQ(fs::file_size(file), 0u);

    // A temporary file made by mkstemp has mode 0600, and a rename would carry that over to the
    // target. The check expects group read, which an ordinary umask such as 022 leaves in place.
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
    // The failed rename onto the directory must also have removed its temporary file, or a third
    // name would stand here.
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
        // The file left by the case before may be read-only, and put could not open it for
        // writing. Removing it needs only write permission on the directory.
        fs::remove(file);
        put(file, "old contents");
        // The permissions are set after the contents, since a file already read-only could not be
        // filled.
        fs::permissions(file, c.permissions);
        // Root may write any file; a rename replaces even one that nobody may write.
        EXPECT_EQ(replace_file(file.c_str(), &byte, 1), c.replaced);
        EXPECT_EQ(contents(file), c.replaced ? "n" : "old contents");
        // The mode must match exactly. In the last case, 0660 under a umask of 022 would turn into
        // 0640 if the new file simply took the mode it was created with.
        EXPECT_EQ(fs::status(file).permissions(), c.permissions);
        EXPECT_EQ(names(), std::vector<std::string>{"level.dat"});
    }
}

TEST_F(FileReplaceTest, BackupsNeverOverwriteEarlierOnes)
{
    const std::string file = path("ratings.dat");
    put(file, "first");
    ASSERT_TRUE(keep_backup(file.c_str(), ".bad"));
    // fs::remove does not fail on a missing file, so the test holds whether the backup moved the
    // file or copied it.
    fs::remove(file);
    put(file, "second");
    ASSERT_TRUE(keep_backup(file.c_str(), ".bad"));
    EXPECT_EQ(contents(path("ratings.dat.bad")), "first");
    // The plain suffix is taken by the first backup, so the second gets a number after it.
    EXPECT_EQ(contents(path("ratings.dat.bad.1")), "second");
    EXPECT_FALSE(keep_backup(path("absent.dat").c_str(), ".bad"));
}

}  // namespace
