#include "editor/level_set.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>

#include "tests/support/temp_dir.h"

namespace {

// Records whose bytes say which record and which byte they are.
std::vector<uint8_t> numbered_records(int count, size_t extra_bytes = 0)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * LEVEL_RECORD_SIZE + extra_bytes);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i / LEVEL_RECORD_SIZE * 31 + i % LEVEL_RECORD_SIZE + 1);
    }
    return bytes;
}

std::vector<uint8_t> record_bytes(const LevelSet& set, int index)
{
    return {set.record(index), set.record(index) + LEVEL_RECORD_SIZE};
}

std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, int index)
{
    return {bytes.begin() + index * LEVEL_RECORD_SIZE, bytes.begin() + (index + 1) * LEVEL_RECORD_SIZE};
}

bool zeros_from(const LevelSet& set, int index)
{
    return std::all_of(set.records.begin() + index * LEVEL_RECORD_SIZE, set.records.end(), [](uint8_t b) { return b == 0; });
}

class EditorLevelSetTest : public ::testing::Test {
protected:
    std::vector<uint8_t> file() const
    {
        std::ifstream in(dir.path() / LEVEL_FILE, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TempDir dir;
    LevelSet set;
};

// Only whole records count; the bytes of a partial one never reach a slot, and a save drops them.
TEST_F(EditorLevelSetTest, ReadsWholeRecordsAndSavesOnlyThem)
{
    struct Case {
        size_t extra_bytes;
        int records;
    };
    for (const Case c : {Case{0, 2}, Case{18, 2}, Case{240, 0}, Case{240, 3}}) {
        SCOPED_TRACE(c.records * LEVEL_RECORD_SIZE + c.extra_bytes);
        const std::vector<uint8_t> bytes = numbered_records(c.records, c.extra_bytes);
        dir.write(LEVEL_FILE, bytes);
        ASSERT_EQ(read_level_set(set), LevelFileStatus::READ);
        ASSERT_EQ(set.level_count, c.records);
        for (int k = 0; k < c.records; ++k) {
            EXPECT_EQ(record_bytes(set, k), slice(bytes, k));
        }
        EXPECT_TRUE(zeros_from(set, c.records));
        ASSERT_TRUE(write_level_set(set));
        EXPECT_EQ(file(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.records * LEVEL_RECORD_SIZE));
    }
}

TEST_F(EditorLevelSetTest, AnAppendedLevelAfterAPartialRecordIsAllZero)
{
    dir.write(LEVEL_FILE, numbered_records(2, 18));
    ASSERT_EQ(read_level_set(set), LevelFileStatus::READ);
    append_level(set);
    EXPECT_EQ(set.level_count, 3);
    EXPECT_EQ(record_bytes(set, 2), std::vector<uint8_t>(LEVEL_RECORD_SIZE, 0));
}

TEST_F(EditorLevelSetTest, WithoutAFileTheSetIsEmptyAndASaveCreatesAnEmptyFile)
{
    EXPECT_EQ(read_level_set(set), LevelFileStatus::MISSING);
    EXPECT_EQ(set.level_count, 0);
    ASSERT_TRUE(write_level_set(set));
    ASSERT_TRUE(std::filesystem::exists(dir.path() / LEVEL_FILE));
    EXPECT_EQ(std::filesystem::file_size(dir.path() / LEVEL_FILE), 0u);
}

// The buffer holds 99 records: a longer file is never read past it, and the caller is told when a
// whole record was left out; bytes short of one are dropped by a save of any set, without a word.
TEST_F(EditorLevelSetTest, AFileOfMoreThan99RecordsGivesTheFirst99)
{
    struct Case {
        int records;
        size_t extra_bytes;
        LevelFileStatus status;
    };
    for (const Case c : {Case{99, 0, LevelFileStatus::READ}, Case{99, 18, LevelFileStatus::READ},
                         Case{99, LEVEL_RECORD_SIZE - 1, LevelFileStatus::READ}, Case{100, 0, LevelFileStatus::TOO_LONG},
                         Case{140, 7, LevelFileStatus::TOO_LONG}}) {
        SCOPED_TRACE(c.records);
        const std::vector<uint8_t> bytes = numbered_records(c.records, c.extra_bytes);
        dir.write(LEVEL_FILE, bytes);
        EXPECT_EQ(read_level_set(set), c.status);
        ASSERT_EQ(set.level_count, MAX_LEVELS);
        EXPECT_EQ(record_bytes(set, 98), slice(bytes, 98));
        EXPECT_EQ(numbers_to_append(set), MAX_LEVELS);
        ASSERT_TRUE(write_level_set(set));
        EXPECT_EQ(file(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + LEVEL_SET_BYTES));
    }
}

TEST_F(EditorLevelSetTest, AFileThatCannotBeReadIsToldApartFromAMissingOne)
{
    // A directory in the file's place opens but cannot be read, and cannot be replaced either.
    std::filesystem::create_directory(dir.path() / LEVEL_FILE);
    EXPECT_EQ(read_level_set(set), LevelFileStatus::DIRECTORY);
    EXPECT_EQ(set.level_count, 0);
    EXPECT_FALSE(write_level_set(set));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / LEVEL_FILE));

    // A pipe would hold the reader until something writes into it.
    std::filesystem::remove(dir.path() / LEVEL_FILE);
    ASSERT_EQ(mkfifo((dir.path() / LEVEL_FILE).c_str(), 0644), 0);
    EXPECT_EQ(read_level_set(set), LevelFileStatus::UNREADABLE);
    EXPECT_EQ(set.level_count, 0);
}

TEST_F(EditorLevelSetTest, DeletingRecord0Of3MovesTheOthersForward)
{
    const std::vector<uint8_t> bytes = numbered_records(3);
    dir.write(LEVEL_FILE, bytes);
    ASSERT_EQ(read_level_set(set), LevelFileStatus::READ);
    delete_level(set, 0);
    EXPECT_EQ(set.level_count, 2);
    EXPECT_EQ(record_bytes(set, 0), slice(bytes, 1));
    EXPECT_EQ(record_bytes(set, 1), slice(bytes, 2));
    EXPECT_TRUE(zeros_from(set, 2));

    delete_level(set, 1);
    EXPECT_EQ(set.level_count, 1);
    EXPECT_EQ(record_bytes(set, 0), slice(bytes, 1));
    EXPECT_TRUE(zeros_from(set, 1));
}

TEST_F(EditorLevelSetTest, CopyingOverwritesOrAppends)
{
    const std::vector<uint8_t> bytes = numbered_records(3);
    dir.write(LEVEL_FILE, bytes);
    ASSERT_EQ(read_level_set(set), LevelFileStatus::READ);

    copy_level(set, 2, 3);   // to number level_count + 1
    EXPECT_EQ(set.level_count, 4);
    EXPECT_EQ(record_bytes(set, 3), slice(bytes, 2));
    EXPECT_EQ(record_bytes(set, 2), slice(bytes, 2));

    copy_level(set, 1, 1);
    EXPECT_EQ(set.level_count, 4);
    EXPECT_EQ(record_bytes(set, 1), slice(bytes, 1));

    copy_level(set, 0, 1);
    EXPECT_EQ(record_bytes(set, 1), slice(bytes, 0));
    EXPECT_EQ(set.level_count, 4);
    EXPECT_TRUE(zeros_from(set, 4));
}

// The set never grows past 99 records nor reads or writes outside its records, whatever a dialog
// passes on: an operation out of bounds does nothing.
TEST_F(EditorLevelSetTest, OperationsOutOfBoundsChangeNothing)
{
    const std::vector<uint8_t> bytes = numbered_records(MAX_LEVELS);
    dir.write(LEVEL_FILE, bytes);
    ASSERT_EQ(read_level_set(set), LevelFileStatus::READ);
    EXPECT_FALSE(append_level(set));
    EXPECT_FALSE(copy_level(set, 0, MAX_LEVELS));   // a 100th record
    EXPECT_EQ(set.level_count, MAX_LEVELS);

    dir.write(LEVEL_FILE, numbered_records(3));
    ASSERT_EQ(read_level_set(set), LevelFileStatus::READ);
    const LevelSet before = set;
    EXPECT_FALSE(copy_level(set, 3, 0));    // from a record that is not there
    EXPECT_FALSE(copy_level(set, -1, 0));
    EXPECT_FALSE(copy_level(set, 0, 4));    // past the one number that appends
    EXPECT_FALSE(copy_level(set, 0, -1));
    EXPECT_FALSE(delete_level(set, 3));
    EXPECT_FALSE(delete_level(set, -1));
    EXPECT_EQ(set.level_count, 3);
    EXPECT_EQ(set.records, before.records);
    EXPECT_TRUE(copy_level(set, 0, 3));
    EXPECT_EQ(set.level_count, 4);
}

}  // namespace
