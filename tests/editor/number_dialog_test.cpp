/*
 * Runs choose_number on scripted keys and checks the text screen it draws and the value it
 * returns. Each test queues its keys and probes first and calls choose_number last, as that call
 * is what takes them. A probe sees the screen as the keys queued before it left it. The result
 * counts from 0 and the screen from 1: number 12 comes back as 11, and ESC gives -1.
 */
#include "editor/number_dialog.h"

#include "editor_fixture.h"

namespace {

using NumberDialogTest = EditorTest;

// One number's two character cells; a missing digit is character 0, not a space.
struct NumberCell {
    int row;
    int column;
    uint8_t tens;
    uint8_t units;
};

TEST_F(NumberDialogTest, TwelveNumbersStandTenARowWithTheFirstHighlighted)
{
    probe([this] {
        for (int row = 12; row <= 24; ++row) {
            for (int column = 47; column <= 79; ++column) {
                const bool number = row >= 14 && row <= 15;
                if (!number && !(row == 12 && column >= 59 && column < 69)) {
                    EXPECT_EQ(text().character(column, row), 0) << column << "," << row;
                }
                const bool highlighted = row == 14 && (column == 49 || column == 50);
                EXPECT_EQ(text().attribute(column, row), highlighted ? 0x21 : 0x2F) << column << "," << row;
            }
        }
        EXPECT_EQ(text().attribute(46, 12), 0x07);
        for (int column = 0; column < 10; ++column) {
            EXPECT_EQ(text().character(59 + column, 12), static_cast<uint8_t>("EDIT LEVEL"[column]));
        }
        // Number n stands at row 14 + (n - 1) / 10, column 49 + 3 * ((n - 1) % 10): 12 gives row
        // 15, column 52. The last entry checks that the place of 13 is empty.
        for (const NumberCell& cell : {NumberCell{14, 49, 0, '1'}, NumberCell{14, 52, 0, '2'}, NumberCell{14, 73, 0, '9'},
                                       NumberCell{14, 76, '1', '0'}, NumberCell{15, 49, '1', '1'},
                                       NumberCell{15, 52, '1', '2'}, NumberCell{15, 55, 0, 0}}) {
            EXPECT_EQ(text().character(cell.column, cell.row), cell.tens) << cell.column << "," << cell.row;
            EXPECT_EQ(text().character(cell.column + 1, cell.row), cell.units) << cell.column << "," << cell.row;
        }
        // Row 25 is below the box's bottom row 24, so the cursor is out of sight.
        EXPECT_EQ(text().cursor_row(), 25);
    });
    key(ESC);
    EXPECT_EQ(choose_number(12, "EDIT LEVEL"), -1);
}

// The arrows move the highlight within the numbers shown; none of them leaves them.
TEST_F(NumberDialogTest, ArrowsMoveTheHighlightWithinTheNumbers)
{
    struct Case {
        std::vector<uint16_t> moves;
        int chosen;
    };
    const Case cases[] = {
        {{}, 0},
        {{RIGHT, RIGHT}, 2},
        {{RIGHT, RIGHT, DOWN}, 2},            // from 3: there is no 13
        {{RIGHT, DOWN}, 11},                  // from 2: 12 exists
        {{RIGHT, DOWN, UP}, 1},
        {{LEFT, UP}, 0},
        {{DOWN, RIGHT, RIGHT, RIGHT}, 11},    // stops at 12
        {{RIGHT, RIGHT, 0x3920, 0x1E61}, 2},  // other keys do nothing
    };
    for (const Case& c : cases) {
        keys(c.moves);
        key(ENTER);
        EXPECT_EQ(choose_number(12, "COPY FROM"), c.chosen);
    }
}

TEST_F(NumberDialogTest, OnlyTheChosenNumberStaysHighlighted)
{
    // The highlight goes 1, 2, 12, so the probe covers both numbers it has left.
    keys({RIGHT, DOWN});
    probe([this] {
        EXPECT_EQ(text().attribute(49, 14), 0x2F);
        EXPECT_EQ(text().attribute(52, 14), 0x2F);
        EXPECT_EQ(text().attribute(52, 15), 0x21);
        EXPECT_EQ(text().attribute(53, 15), 0x21);
    });
    key(ENTER);
    EXPECT_EQ(choose_number(12, "COPY TO"), 11);
}

// Keys typed before the dialog waits are thrown away.
TEST_F(NumberDialogTest, KeysTypedBeforeTheDialogAreDropped)
{
    // Had these two been kept, number 2 would be chosen and the result would be 1.
    machine().bios_keyboard.push(RIGHT);
    machine().bios_keyboard.push(ENTER);
    key(ENTER);
    EXPECT_EQ(choose_number(5, "DELETE LEVEL"), 0);
}

}  // namespace
