#include "editor/grid_editor.h"

#include "common/screen.h"
#include "editor/number_dialog.h"
#include "editor/editor_options.h"
#include "editor_fixture.h"

namespace {

class GridEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        const std::vector<uint8_t> font = test_font();
        std::copy(font.begin(), font.end(), state.glyph_buffer.begin());
        state.levels.level_count = 1;
    }
    // A level with a bit of everything: colours, every bonus square, "indefinite", empty rows.
    void put_sample_level()
    {
        uint8_t* record = state.levels.record(0);
        for (int i = 0; i < 60; ++i) {
            record[i] = static_cast<uint8_t>(i % 16);
        }
        for (int i = 0; i < 9; ++i) {
            record[70 + i] = static_cast<uint8_t>(100 + i);
        }
        record[LEVEL_FALL_TICKS_OFFSET] = 4;
    }
    std::vector<uint8_t> record(int k = 0) const
    {
        return {state.levels.record(k), state.levels.record(k) + LEVEL_RECORD_SIZE};
    }
    // The speed dialog answered with the speed number, then the question with the key.
    void choose_speed(int speed, uint16_t answer)
    {
        key(RIGHT, speed - 1);
        keys({ENTER, answer});
    }
    void edit()
    {
        backend.close_window(tick + 20);
        edit_level(state, 0);
    }
};

TEST_F(GridEditorTest, SpeedNumbersBecomeFallTicks)
{
    struct Case {
        int speed;
        uint8_t fall_ticks;
    };
    for (const Case c : {Case{5, 5}, Case{9, 1}, Case{1, 9}}) {
        SCOPED_TRACE(c.speed);
        key(ESC);
        choose_speed(c.speed, YES);
        edit_level(state, 0);
        EXPECT_EQ(record(), record_of(0, c.fall_ticks));
        EXPECT_EQ(machine().video.mode, VideoMode::TEXT);
    }
}

TEST_F(GridEditorTest, ANewLevelShowsAnEmptyWellAndTheSpeedColon)
{
    probe([this] {
        EXPECT_TRUE(shows_text(520, 14, "SPEED - ", 7));
        EXPECT_TRUE(shows_text(592, 14, ":", 15));
        for (int column = 0; column < 10; ++column) {
            for (int row = column == 0 ? 1 : 0; row < 24; ++row) {   // (0, 0) has the cursor mark
                const std::vector<uint8_t> colours = cell_colours(column, row);
                EXPECT_EQ(std::count(colours.begin() + 16, colours.end(), 0), 13 * 15) << column << "," << row;
            }
        }
    });
    key(ESC);
    probe([this] { EXPECT_EQ(text().character(59, 12), 'S'); });
    key(ESC);   // the speed dialog comes back
    probe([this] { EXPECT_EQ(text().attribute(49, 14), 0x21); });
    key(RIGHT, 4);
    key(ENTER);
    probe([this] {
        const std::string question = "SAVE LEVEL? Y/N";
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(text().character(56 + i, 19), question[i]);
            EXPECT_EQ(text().attribute(56 + i, 19), 0x78);
        }
    });
    keys({0x1E61, ENTER, 0x1559});   // only Y or N answer; here a capital Y
    edit();
    EXPECT_EQ(record(), record_of(0, 5));
}

TEST_F(GridEditorTest, NoLeavesTheRecordAsItWasSpeedIncluded)
{
    put_sample_level();
    const std::vector<uint8_t> before = record();
    keys({PLUS, ENTER, RIGHT, DOWN, ENTER, MINUS, MINUS, ENTER, ESC});
    choose_speed(7, NO);
    edit();
    EXPECT_EQ(record(), before);
    EXPECT_EQ(state.grid.at(0, 0), 1);   // the editing itself took place
    EXPECT_EQ(state.grid.at(1, 1), 107);
}

// The pen runs 0..15, 100..107 and round; the keyboard never reaches 108.
TEST_F(GridEditorTest, PlusAndMinusRunThePenRoundItsCycle)
{
    struct Case {
        uint16_t key;
        int times;
        uint8_t pen;
    };
    for (const Case c : {Case{MINUS, 1, 107}, Case{PLUS, 15, 15}, Case{PLUS, 16, 100}, Case{PLUS, 23, 107},
                         Case{PLUS, 24, 0}, Case{MINUS, 8, 100}, Case{MINUS, 9, 15}, Case{MINUS, 24, 0}}) {
        SCOPED_TRACE(testing::Message() << c.times << " x " << (c.key == PLUS ? "+" : "-"));
        key(c.key, c.times);
        keys({ENTER, ESC});
        choose_speed(3, YES);
        edit_level(state, 0);
        EXPECT_EQ(record()[level_cell_index(23, 0)], c.pen);
        EXPECT_EQ(state.pen, static_cast<int8_t>(c.pen));
    }
}

// The cursor stops at the edges; the bottom row of the well is the record's first ten bytes.
TEST_F(GridEditorTest, TheCursorStopsAtTheEdgesAndRowsAreStoredBottomFirst)
{
    keys({LEFT, UP});
    probe([this] {
        std::vector<uint8_t> mark = cell_colours(0, 0);
        EXPECT_EQ(std::vector<uint8_t>(mark.begin() + 7 * 16 + 6, mark.begin() + 7 * 16 + 10), std::vector<uint8_t>(4, 15));
    });
    keys({PLUS, ENTER});           // (0, 0): colour 1
    key(DOWN, 30);
    key(RIGHT, 12);
    keys({PLUS, ENTER});           // (9, 23): colour 2
    key(LEFT, 12);
    keys({PLUS, ENTER, UP, ENTER});   // (0, 23) and (0, 22): colour 3
    key(ESC);
    choose_speed(2, YES);
    edit();
    std::vector<uint8_t> expected = record_of(0, 8);
    expected[level_cell_index(23, 0)] = 1;
    expected[9] = 2;
    expected[0] = 3;
    expected[10] = 3;
    EXPECT_EQ(record(), expected);
}

TEST_F(GridEditorTest, KeyboardModeScreen)
{
    put_sample_level();
    keys({RIGHT, DOWN, PLUS, PLUS});
    probe([this] { expect_matches_golden("keyboard_mode.png"); });
    key(ESC);
    choose_speed(1, NO);
    edit();
}

class MouseEditorTest : public GridEditorTest {
protected:
    void SetUp() override
    {
        GridEditorTest::SetUp();
        machine().mouse.connect(true);
    }
    static int palette_y(int palette_row) { return 3 + 14 * palette_row + 6; }
    static int cell_x(int column) { return 16 + 16 * column + 8; }
    static int cell_y(int row) { return 3 + 14 * row + 6; }
    // The label of a square, 19 characters wide.
    static std::string label(const std::string& name) { return name + std::string(19 - name.size(), ' '); }
};

TEST_F(MouseEditorTest, ThePaletteSetsThePenAndClicksPlaceIt)
{
    probe([this] {
        EXPECT_TRUE(machine().mouse.pointer_visible());
        EXPECT_TRUE(shows_text(272, 0, label("emptines"), 14));
    });
    click(215, palette_y(16), 1);
    probe([this] { EXPECT_TRUE(shows_text(272, 0, label("cut row"), 14)); });
    click(cell_x(0), cell_y(23), 1);
    click(215, palette_y(24), 1);
    probe([this] { EXPECT_TRUE(shows_text(272, 0, label("indefinite"), 14)); });
    click(cell_x(4), cell_y(10), 1);
    click(209, palette_y(7), 1);   // the palette starts at x 209 for the mouse
    click(cell_x(9), 3 + 14 * 5 + 13, 1);   // the last line of row 5 is row 6 for the mouse
    click(208, palette_y(3), 1);   // not the palette
    click(cell_x(1), cell_y(1), 1);
    click(16, cell_y(2), 1);       // not the well
    click(300, 100, 1);
    probe([this] {
        const std::vector<uint8_t> question = cell_colours(4, 10);
        EXPECT_EQ(question[16 + 1], 1);    // the blue tile
        EXPECT_EQ(question[16 + 9], 15);   // the question mark over it
        EXPECT_EQ(question[16 + 8], 14);   // and beside it
        EXPECT_EQ(question[13 * 16 + 1], 0);
    });
    click(cell_x(5), cell_y(5), 2);   // the right button ends the editing
    probe([this] { EXPECT_FALSE(machine().mouse.pointer_visible()); });
    choose_speed(6, YES);
    edit();
    std::vector<uint8_t> expected = record_of(0, 4);
    expected[level_cell_index(0, 0)] = BONUS_CUT_ROW;
    expected[level_cell_index(13, 4)] = BONUS_INDEFINITE;
    expected[level_cell_index(17, 9)] = 7;
    expected[level_cell_index(22, 1)] = 7;
    EXPECT_EQ(record(), expected);
}

// The name of the square under the pointer shows while it is over the palette; moving off the
// palette blanks it once, and not again while the pointer stays off.
TEST_F(MouseEditorTest, TheHoverLabelFollowsThePointerAndBlanksOnce)
{
    constexpr int LABEL_X = 480;
    constexpr int LABEL_Y = 322;
    move_mouse(220, palette_y(3));
    probe([this] { EXPECT_TRUE(shows_text(LABEL_X, LABEL_Y, label("brick"), 13)); });
    move_mouse(215, palette_y(19));
    probe([this] { EXPECT_TRUE(shows_text(LABEL_X, LABEL_Y, label("horns for neighbour"), 13)); });
    move_mouse(215, 0);
    probe([this] { EXPECT_TRUE(shows_text(LABEL_X, LABEL_Y, label("emptines"), 13)); });
    move_mouse(400, 200);
    probe([this] {
        EXPECT_TRUE(shows_text(LABEL_X, LABEL_Y, label(""), 13));
        // A mark in the label's place, which a second blanking would wipe out.
        select_planes(ALL_PLANES);
        put_screen_byte(LABEL_Y * 80 + LABEL_X / 8, 0xFF);
    });
    move_mouse(100, 100);
    move_mouse(600, 349);
    probe([this] { EXPECT_EQ(screen().pixel(LABEL_X, LABEL_Y), 15); });
    move_mouse(223, palette_y(24));
    probe([this] { EXPECT_TRUE(shows_text(LABEL_X, LABEL_Y, label("indefinite"), 13)); });
    key(ESC);   // as the right button
    choose_speed(1, YES);
    edit();
    EXPECT_EQ(record(), record_of(0, 9));
}

TEST_F(MouseEditorTest, MouseModeScreen)
{
    put_sample_level();
    click(215, palette_y(18), 1);
    click(cell_x(2), cell_y(2), 1);
    move_mouse(216, palette_y(21));
    probe([this] { expect_matches_golden("mouse_mode.png"); });
    key(ESC);
    choose_speed(1, NO);
    edit();
}

// The editor's options, each against the editor as it always was.
class EditorOptionsTest : public GridEditorTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        GridEditorTest::SetUp();
        EditorOptions chosen;
        chosen.goal_line = chosen.speed_in_view = chosen.readable_colours = GetParam();
        set_editor_options(chosen);
    }
    void TearDown() override { set_editor_options({}); }
};

TEST_P(EditorOptionsTest, SpeedInViewOpensOnTheLevelsSpeedOverTheLevel)
{
    put_sample_level();   // fall ticks 4: speed 6
    bool in_view = false;
    bool on_six = false;
    key(ESC);
    probe([&] {
        in_view = machine().video.mode == VideoMode::GRAPHICS && shows_text(472, 42, "SELECT SPEED", 15);
        on_six = shows_text(472 + 16 * 5, 70, "6", 14);
    });
    if (GetParam()) {
        keys({LEFT, LEFT, ENTER, YES});   // speed 4
    } else {
        choose_speed(4, YES);
    }
    edit_level(state, 0);
    EXPECT_EQ(in_view, GetParam());
    EXPECT_EQ(on_six, GetParam());
    EXPECT_EQ(record()[LEVEL_FALL_TICKS_OFFSET], 6);
}

TEST_P(EditorOptionsTest, GoalLineIsDrawnOverTheGridInLightRed)
{
    std::array<std::array<uint8_t, 4>, 2> planes{};
    probe([&] {
        for (int line : {0, 1}) {
            for (int plane = 0; plane < 4; ++plane) {
                planes[size_t(line)][size_t(plane)] = screen().plane_byte(plane, (296 + line) * BYTES_PER_LINE + 6);
            }
        }
    });
    key(ESC);
    choose_speed(1, NO);
    edit_level(state, 0);
    if (GetParam()) {
        const std::array<uint8_t, 4> light_red = {0, 0, 0xFF, 0xFF};
        EXPECT_EQ(planes[0], light_red);
        EXPECT_EQ(planes[1], light_red);
    } else {
        // The empty cell's black, then the white top line of row 21.
        EXPECT_EQ(planes[0], (std::array<uint8_t, 4>{0, 0, 0, 0}));
        EXPECT_EQ(planes[1], (std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
    }
}

TEST_P(EditorOptionsTest, ReadableColoursHighlightTheNumberWhiteOnRed)
{
    uint8_t highlight = 0;
    probe([&] { highlight = text().attribute(49, 14); });
    key(ESC);
    choose_number(5, "TEST");
    EXPECT_EQ(highlight, GetParam() ? 0x4F : 0x21);
}

INSTANTIATE_TEST_SUITE_P(OffAndOn, EditorOptionsTest, ::testing::Bool());

}  // namespace
