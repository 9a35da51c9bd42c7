#include "editor/editor_menu.h"

#include <filesystem>

#include "editor/editor_startup.h"
#include "editor_fixture.h"

namespace {

class EditorMenuTest : public EditorTest {
protected:
    std::vector<uint8_t> three_levels() const
    {
        std::vector<uint8_t> bytes;
        for (uint8_t k = 1; k <= 3; ++k) {
            const std::vector<uint8_t> record = record_of(k, static_cast<uint8_t>(k + 3));
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        return bytes;
    }
    // Which menu item has the highlight now.
    int highlighted() const
    {
        int found = -1;
        for (int item = 0; item < 5; ++item) {
            if (text().attribute(31, 10 + item) == 0x07) {
                EXPECT_EQ(found, -1);
                found = item;
            }
        }
        return found;
    }
    std::string row_text(int row, int column, int width) const
    {
        std::string out;
        for (int i = 0; i < width; ++i) {
            out += static_cast<char>(text().character(column + i, row));
        }
        return out;
    }
    // What the program leaves when it ends: every cell blank in grey on black.
    void expect_cleared_screen() const
    {
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                ASSERT_EQ(text().character(column, row), 0);
                ASSERT_EQ(text().attribute(column, row), 0x07);
            }
        }
    }
};

TEST_F(EditorMenuTest, DrawsTheMenuWithItsTextsPlacesAndAttributes)
{
    probe([this] {
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                const bool box = row >= 9 && row <= 15 && column >= 29 && column <= 51;
                const bool item = row >= 10 && row <= 14 && column >= 31 && column <= 49;
                const uint8_t expected = item ? (row == 10 ? 0x07 : 0x30) : box ? 0x10 : 0x50;
                ASSERT_EQ(text().attribute(column, row), expected) << column << "," << row;
            }
        }
        EXPECT_EQ(row_text(1, 34, 12), "LEVEL EDITOR");
        EXPECT_EQ(text().character(33, 1), 0);
        EXPECT_EQ(row_text(10, 32, 10), "EDIT LEVEL");
        EXPECT_EQ(row_text(11, 32, 10), "COPY LEVEL");
        EXPECT_EQ(row_text(12, 32, 12), "DELETE LEVEL");
        EXPECT_EQ(row_text(13, 32, 14), "EXIT WITH SAVE");
        EXPECT_EQ(row_text(14, 32, 17), "EXIT WITHOUT SAVE");
        EXPECT_EQ(text().cursor_row(), 25);
    });
    key(UP);
    probe([this] { EXPECT_EQ(highlighted(), 4); });
    key(DOWN);
    probe([this] { EXPECT_EQ(highlighted(), 0); });
    key(DOWN, 3);
    probe([this] { EXPECT_EQ(highlighted(), 3); });
    key(0x1E61);   // any other key
    probe([this] { EXPECT_EQ(highlighted(), 3); });
    keys({DOWN, ENTER});
    ASSERT_TRUE(run_editor());
    expect_cleared_screen();
}

TEST_F(EditorMenuTest, WithoutFontDatItSaysSoAndShowsNothing)
{
    std::filesystem::remove(dir.path() / "font.dat");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(start_editor(state));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Can't open file font.dat\n");
}

TEST_F(EditorMenuTest, EscOnlyMovesToExitWithSaveAndEnterThenSaves)
{
    write_levels(three_levels());
    keys({DOWN, DOWN, ESC});   // DELETE LEVEL highlighted, then Esc
    probe([this] {
        EXPECT_EQ(highlighted(), 3);
        EXPECT_EQ(level_file(), three_levels());
    });
    keys({DOWN, UP, RIGHT, LEFT, UP});   // Left and Right do nothing: Up and Down are the keys
    probe([this] { EXPECT_EQ(highlighted(), 2); });
    keys({DOWN, ENTER});
    ASSERT_TRUE(run_editor());
    EXPECT_EQ(level_file(), three_levels());
    expect_cleared_screen();
}

TEST_F(EditorMenuTest, ExitWithSaveWithoutALevelFileCreatesAnEmptyOne)
{
    keys({ESC, ENTER});
    ASSERT_TRUE(run_editor());
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "level.dat"));
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "level.dat"), 0u);
}

TEST_F(EditorMenuTest, ExitWithoutSaveLeavesTheFileByteForByte)
{
    std::vector<uint8_t> bytes = three_levels();
    bytes.resize(bytes.size() + 18, 0xAB);   // a partial record, which a save would drop
    write_levels(bytes);
    keys({DOWN, DOWN, ENTER, ENTER});   // delete level 1
    keys({UP, ENTER, RIGHT, ENTER, RIGHT, RIGHT, ENTER});   // copy level 2 onto a new level 3
    keys({DOWN, DOWN, DOWN, ENTER});   // EXIT WITHOUT SAVE
    ASSERT_TRUE(run_editor());
    EXPECT_EQ(state.levels.level_count, 3);
    EXPECT_EQ(level_file(), bytes);
    expect_cleared_screen();
}

TEST_F(EditorMenuTest, DeleteAndCopyChangeTheSetAsChosen)
{
    write_levels(three_levels());
    keys({DOWN, DOWN, ENTER, ENTER});                         // delete level 1 of 3
    keys({UP, ENTER, RIGHT, ENTER, RIGHT, RIGHT, ENTER});     // copy level 2 to 3
    keys({ENTER, ESC});                                       // Esc in the first dialog
    keys({ENTER, ENTER, ESC});                                // Esc in the second dialog
    keys({DOWN, DOWN, ENTER});
    ASSERT_TRUE(run_editor());
    std::vector<uint8_t> expected = record_of(2, 5);
    for (int k = 0; k < 2; ++k) {
        const std::vector<uint8_t> record = record_of(3, 6);
        expected.insert(expected.end(), record.begin(), record.end());
    }
    EXPECT_EQ(level_file(), expected);
}

// With nothing to copy or delete neither dialog opens: Enter there copies or deletes nothing.
TEST_F(EditorMenuTest, CopyAndDeleteOnAnEmptySetDoNothing)
{
    key(DOWN);
    key(ENTER);
    probe([this] { EXPECT_EQ(text().attribute(60, 14), 0x50); });
    keys({ENTER, DOWN, ENTER, ENTER});
    probe([this] {
        EXPECT_EQ(text().attribute(60, 14), 0x50);
        EXPECT_EQ(highlighted(), 2);
    });
    keys({DOWN, ENTER});
    ASSERT_TRUE(run_editor());
    EXPECT_EQ(state.levels.level_count, 0);
    EXPECT_TRUE(level_file().empty());
}

// A full set offers only the existing numbers: there is no 100th level to append.
TEST_F(EditorMenuTest, AFullSetOffersOnlyItsOwnNumbers)
{
    std::vector<uint8_t> bytes;
    for (int k = 0; k < MAX_LEVELS; ++k) {
        const std::vector<uint8_t> record = record_of(static_cast<uint8_t>(k % 16), 4);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    write_levels(bytes);
    key(ENTER);
    probe([this] {
        EXPECT_EQ(text().character(73, 23), '9');
        EXPECT_EQ(text().character(74, 23), '9');
        EXPECT_EQ(text().character(76, 23), 0);
    });
    key(DOWN, 9);
    key(RIGHT, 9);   // to 99, and no further
    probe([this] { EXPECT_EQ(text().attribute(73, 23), 0x21); });
    key(ESC);
    keys({DOWN, ENTER, ENTER});   // copy from 1: the second dialog has no 100 either
    key(DOWN, 9);
    key(RIGHT, 9);
    probe([this] { EXPECT_EQ(text().character(76, 23), 0); });
    keys({ENTER, DOWN, DOWN, DOWN, ENTER});
    ASSERT_TRUE(run_editor());
    EXPECT_EQ(state.levels.level_count, MAX_LEVELS);
    EXPECT_EQ(std::vector<uint8_t>(state.levels.record(98), state.levels.record(98) + LEVEL_RECORD_SIZE), record_of(0, 4));
    EXPECT_EQ(level_file(), bytes) << "left without saving";
}

TEST_F(EditorMenuTest, ALongerFileIsToldBeforeSavingAndSavesTheFirst99)
{
    std::vector<uint8_t> bytes;
    for (int k = 0; k < MAX_LEVELS + 2; ++k) {
        const std::vector<uint8_t> record = record_of(static_cast<uint8_t>(k), 4);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    write_levels(bytes);
    probe([this] {
        EXPECT_EQ(row_text(18, 7, 68), "level.dat HOLDS MORE THAN 99 LEVELS: ONLY THE FIRST 99 WILL BE SAVED");
        EXPECT_EQ(text().attribute(7, 18), 0x5F);
    });
    keys({ESC, ENTER});
    ASSERT_TRUE(run_editor());
    EXPECT_EQ(level_file(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + LEVEL_SET_BYTES));
}

// A save that fails says so on the menu, and the editor stays open with the changes.
TEST_F(EditorMenuTest, AFailedSaveKeepsTheEditorOpenWithItsChanges)
{
    std::filesystem::create_directory(dir.path() / "level.dat");
    // The notice says what a save will do: nothing can replace a directory.
    probe([this] { EXPECT_EQ(row_text(18, 10, 59), "level.dat IS A DIRECTORY: NOTHING CAN BE SAVED IN ITS PLACE"); });
    keys({ENTER, ENTER});   // a new level 1
    key(ESC);
    keys({ENTER, YES});     // speed 1, kept
    keys({ESC, ENTER});
    probe([this] {
        EXPECT_EQ(row_text(20, 18, 45), "level.dat COULD NOT BE SAVED: IT IS UNCHANGED");
        EXPECT_EQ(text().attribute(18, 20), 0x5F);
        EXPECT_EQ(highlighted(), 3);
        EXPECT_EQ(state.levels.level_count, 1);
    });
    // Once saving is possible again, the changes are still there to save.
    probe([this] { std::filesystem::remove(dir.path() / "level.dat"); });
    key(ENTER);
    ASSERT_TRUE(run_editor());
    EXPECT_EQ(level_file(), record_of(0, 9));
}

}  // namespace
