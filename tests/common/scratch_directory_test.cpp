/*
 * Checks a temporary directory object through its whole life: making it, filling it by writing,
 * copying and linking, entering it, and its removal when the object goes out of scope. The steps
 * report failure by returning false and leaving a text in fault(), which the tests print or
 * search. Paths and the working directory are noted outside the object's block, because the
 * clean-up can be seen only after the block has closed.
 */
#include "common/scratch_directory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ScratchDirectory, HoldsWhatIsPutInWhileItLastsAndGoesWholeWithTheWorkingDirectoryBack)
{
    const fs::path before = fs::current_path();
    // Kept outside the scratch directory so that it can outlive it and show that removal does not
    // follow the link.
    const fs::path outside = fs::path(::testing::TempDir()) / "scratch-outside.dat";
    std::ofstream(outside, std::ios::binary) << "outside";
    fs::path made;
    {
        ScratchDirectory scratch("test");
        ASSERT_TRUE(scratch.made()) << scratch.fault();
        made = scratch.path();
        EXPECT_EQ(made.parent_path(), fs::temp_directory_path());
        EXPECT_EQ(made.filename().string().rfind("pairfall-test-", 0), 0u) << made;
        // The zero and the 0xFF would show up a write that treats the bytes as text.
        const std::vector<uint8_t> bytes = {'n', 0, 0xFF};
        ASSERT_TRUE(scratch.write("written.dat", bytes)) << scratch.fault();
        ASSERT_TRUE(scratch.copy_in(outside, "copied.dat")) << scratch.fault();
        ASSERT_TRUE(scratch.link(outside, "linked.dat")) << scratch.fault();
        ASSERT_TRUE(scratch.enter()) << scratch.fault();
        EXPECT_EQ(fs::current_path(), made);
        // The length is given because the literal would otherwise end at its zero byte.
        EXPECT_EQ(contents("written.dat"), std::string("n\0\xFF", 3));
        EXPECT_EQ(contents("copied.dat"), "outside");
        EXPECT_TRUE(fs::is_symlink("linked.dat"));
        // Entered twice, it still gives back the directory it was first entered from.
        ASSERT_TRUE(scratch.enter());
    }
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_FALSE(fs::exists(made));
    // What a link named is never removed with it.
    EXPECT_EQ(contents(outside), "outside");
    fs::remove(outside);
}

TEST(ScratchDirectory, EveryStepThatFailsSaysWhy)
{
    ScratchDirectory scratch("test");
    ASSERT_TRUE(scratch.made());
    EXPECT_FALSE(scratch.copy_in(scratch.path() / "absent.dat", "copied.dat"));
    EXPECT_NE(scratch.fault().find("copied.dat"), std::string::npos) << scratch.fault();
    ASSERT_TRUE(scratch.write("taken.dat", {}));
    // The name is already taken by the file written above, so the link is refused and does not
    // replace it.
    EXPECT_FALSE(scratch.link("/", "taken.dat"));
    EXPECT_NE(scratch.fault().find("taken.dat"), std::string::npos) << scratch.fault();
    fs::create_directory(scratch.path() / "directory.dat");
    EXPECT_FALSE(scratch.write("directory.dat", std::vector<uint8_t>{1}));
    EXPECT_NE(scratch.fault().find("directory.dat"), std::string::npos) << scratch.fault();
}

TEST(ScratchDirectory, WithNoRoomForItNothingIsMadeAndNothingElseIsDone)
{
    const char* was = std::getenv("TMPDIR");
    // Copied, since the pointer from getenv need not stay good once setenv has changed the
    // variable.
    const std::string kept = was != nullptr ? was : "";
    ::setenv("TMPDIR", "/proc/self", 1);
    {
        // No directory can be made under /proc/self, not even by root, so the making fails whoever
        // runs the test.
        ScratchDirectory scratch("test");
        EXPECT_FALSE(scratch.made());
        EXPECT_FALSE(scratch.fault().empty());
        const std::string why = scratch.fault();
        const fs::path before = fs::current_path();
        EXPECT_FALSE(scratch.write("a.dat", {}));
        EXPECT_FALSE(scratch.enter());
        EXPECT_EQ(fs::current_path(), before);
        // The later failed steps must not cover up the first reason. These checks are all EXPECT,
        // which do not return, so TMPDIR is put back below even when one fails.
        EXPECT_EQ(scratch.fault(), why);
    }
    if (was != nullptr) {
        ::setenv("TMPDIR", kept.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

}  // namespace
