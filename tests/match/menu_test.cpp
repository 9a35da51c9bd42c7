/*
 * Drives the menu with BIOS keys queued at fixed ticks and checks the text screen from snapshots
 * taken between them. Each test queues its keys and names its snapshot ticks before it calls
 * run_menu(), which plays the whole script; the assertions then look at what was recorded. An Esc
 * closes every script, and its tick has to come after the last snapshot. Rows are read by text and
 * by attribute, as the highlight shows in the attributes alone.
 */
#include "match_fixture.h"

namespace {

constexpr uint16_t BIOS_UP = 0x4800, BIOS_DOWN = 0x5000, BIOS_ENTER = 0x1C0D, BIOS_ESC = 0x011B;

class MenuTest : public MatchTest {
protected:
    void SetUp() override
    {
        // No test here starts a match, so this one level is never played.
        write_levels({level_record({}, 5)});
        start_up_game();
    }
    // The row of the menu whose items are highlighted: grey on black over columns 33..45.
    static int highlighted_row(const TextScreen& screen)
    {
        // Stays -1 when no row is highlighted, which matches no expected row. With two grey rows
        // the check below fails, but the scan goes on and the lower one is returned.
        int found = -1;
        for (int row = 11; row <= 15; ++row) {
            // All thirteen cells must be grey: one cell left at the items' 0x30 rules the row out.
            bool grey = true;
            for (int column = 33; column <= 45; ++column) {
                grey = grey && screen.attribute(column, row) == 0x07;
            }
            if (grey) {
                EXPECT_EQ(found, -1) << "two rows highlighted";
                found = row;
            }
        }
        return found;
    }
};

TEST_F(MenuTest, ShowsItsTextsAndAttributesAtStartUp)
{
    take_text_snapshots({5});
    backend.bios_key(10, BIOS_ESC);
    ASSERT_TRUE(run_menu());
    const TextScreen& menu = snapshots.at(5);
    EXPECT_EQ(text_row(menu, 1, 62, 17), "PAIRFALL ver. 2.1");
    EXPECT_EQ(text_row(menu, 2, 62, 17), "Nortvale  Company");
    EXPECT_EQ(text_row(menu, 3, 62, 17), "  December 1994  ");
    EXPECT_EQ(text_row(menu, 11, 34, 10), "START GAME");
    EXPECT_EQ(text_row(menu, 12, 34, 9), "SOUND OFF");
    EXPECT_EQ(text_row(menu, 13, 34, 9), "SIGHT OFF");
    EXPECT_EQ(text_row(menu, 14, 34, 11), "DEFINE KEYS");
    EXPECT_EQ(text_row(menu, 15, 34, 4), "EXIT");
    EXPECT_EQ(highlighted_row(menu), 11);
    // Magenta screen, blue box, cyan items; the cursor out of sight under the last row.
    EXPECT_EQ(menu.attribute(0, 0), 0x50);
    EXPECT_EQ(menu.character(0, 0), 0);
    // The box's right edge is column 47, as 48 is magenta again. The items fill columns 33 to 45,
    // which leaves two blue columns on either side.
    EXPECT_EQ(menu.attribute(31, 10), 0x10);
    EXPECT_EQ(menu.attribute(47, 16), 0x10);
    EXPECT_EQ(menu.attribute(48, 16), 0x50);
    EXPECT_EQ(menu.attribute(32, 12), 0x10);
    EXPECT_EQ(menu.attribute(33, 12), 0x30);
    EXPECT_EQ(menu.attribute(45, 15), 0x30);
    EXPECT_EQ(menu.attribute(46, 15), 0x10);
    EXPECT_EQ(menu.cursor_row(), 25);
}

TEST_F(MenuTest, ArrowsWrapAroundAndOtherKeysDoNothing)
{
    struct Step {
        uint16_t key;
        int row_after;
    };
    const std::vector<Step> steps = {
        {BIOS_UP, 15},     // from START GAME up to EXIT
        {BIOS_DOWN, 11},   // from EXIT down to START GAME
        {BIOS_DOWN, 12},
        {0x1E61, 12},      // 'a'
        {0x0231, 12},      // '1'
        {0x3B00, 12},      // F1
        {BIOS_UP, 11},
    };
    std::vector<uint32_t> ticks;
    for (size_t i = 0; i < steps.size(); ++i) {
        // Keys go in at ticks 10, 14, 18 and so on, each with a snapshot two ticks later. Every
        // step starts from the row the step before it left, so the order of the table matters.
        backend.bios_key(10 + 4 * static_cast<uint32_t>(i), steps[i].key);
        ticks.push_back(12 + 4 * static_cast<uint32_t>(i));
    }
    take_text_snapshots(ticks);
    backend.bios_key(100, BIOS_ESC);
    ASSERT_TRUE(run_menu());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(highlighted_row(snapshots.at(ticks[i])), steps[i].row_after) << "after step " << i;
    }
}

TEST_F(MenuTest, EnterSwitchesSoundAndSightInPlace)
{
    backend.bios_key(10, BIOS_DOWN);
    backend.bios_key(12, BIOS_ENTER);   // SOUND on
    backend.bios_key(16, BIOS_DOWN);
    backend.bios_key(18, BIOS_ENTER);   // SIGHT on
    backend.bios_key(22, BIOS_ENTER);   // SIGHT off again
    take_text_snapshots({14, 20, 24});
    backend.bios_key(30, BIOS_ESC);
    ASSERT_TRUE(run_menu());
    // The trailing space counts: ON is a letter shorter than OFF, and the last F must be wiped.
    EXPECT_EQ(text_row(snapshots.at(14), 12, 34, 9), "SOUND ON ");
    EXPECT_EQ(highlighted_row(snapshots.at(14)), 12);
    EXPECT_EQ(text_row(snapshots.at(20), 13, 34, 9), "SIGHT ON ");
    EXPECT_EQ(text_row(snapshots.at(20), 12, 34, 9), "SOUND ON ");
    EXPECT_EQ(text_row(snapshots.at(24), 13, 34, 9), "SIGHT OFF");
    EXPECT_EQ(highlighted_row(snapshots.at(24)), 13);
    EXPECT_TRUE(gs->sound_on);
    EXPECT_FALSE(ms.sight_on);
}

TEST_F(MenuTest, EscOnAnyItemEndsWithABlankGreyScreen)
{
    backend.bios_key(10, BIOS_DOWN);
    backend.bios_key(12, BIOS_DOWN);
    backend.bios_key(14, BIOS_ESC);
    ASSERT_TRUE(run_menu());
    for (int row = 0; row < TextScreen::ROWS; ++row) {
        for (int column = 0; column < TextScreen::COLUMNS; ++column) {
            ASSERT_EQ(text().character(column, row), 0);
            ASSERT_EQ(text().attribute(column, row), 0x07);
        }
    }
    // Esc is pressed at tick 14, so two ticks are allowed for the end.
    EXPECT_LE(backend.ticks(), 16u) << "Esc ended the program at once";
}

}  // namespace
