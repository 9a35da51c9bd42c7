/*
 * Feeds key words to the rating list on a headless backend and then reads characters and
 * attributes back from the text screen. Some tests go the whole way: a rating file is written, the
 * machine booted, keys queued and the list run until a key ends it. Others hand entries in memory
 * straight to the page drawing and need neither file nor keys. The expected positions come from
 * one layout: pages of 60 entries in three columns of 20, the columns 24 cells apart and the first
 * entry in row 2.
 */
#include <algorithm>

#include "game/ratings/rating_list.h"
#include "ratings_fixture.h"

namespace {

// The blank in fourth place makes the help line English; the 17 characters fill columns 31 to 47
// of the top border.
constexpr char TITLE[] = "    LEFT PLAYER  ";

// A copy of the screen's bytes, which stays as it was while later runs draw over the screen
// itself.
struct Cells {
    std::vector<uint8_t> bytes;
    bool operator==(const Cells&) const = default;
};

Cells whole_screen()
{
    const uint8_t* memory = machine().video.text.memory();
    return {std::vector<uint8_t>(memory, memory + TextScreen::BYTES)};
}

// The cells of an entry: number and point, name, and the six cells of the rating with its sign.
std::string number_cells(int column, int row) { return row_text(row, column, 4); }

class ListScreenTest : public RatingsTest {
protected:
    // The screen after these keys and Esc; the choice is expected to be left.
    void run_list(const std::vector<uint16_t>& words)
    {
        std::vector<uint16_t> all = words;
        // The list runs until a key ends it, so Esc closes each script; RATINGS_LEFT below then
        // also shows that no earlier key chose an entry.
        all.push_back(KEY_ESC);
        // Queued from the next tick, since the clock may already have run on in an earlier round
        // of the same test.
        keys(all, backend.ticks() + 1);
        PlayerRecord record;
        ASSERT_EQ(choose(record, TITLE), RATINGS_LEFT);
    }
    // The page that choosing shows first, drawn on its own.
    Cells first_page(const std::vector<int16_t>& ratings)
    {
        RatingList list;
        list.entries = entries_rated(ratings);
        list.entry_count = static_cast<int16_t>(ratings.size());
        draw_list_page(list, RatingsMode::CHOOSE_PLAYER, TITLE, 0);
        return whole_screen();
    }
};

TEST_F(ListScreenTest, AnEmptyListShowsFrameTitleAndHelpLineAndNoKeyMovesIt)
{
    run_list({});
    const Cells empty = whole_screen();
    EXPECT_EQ(row_text(0, 0, 1), "\xC9");
    EXPECT_EQ(row_text(0, 79, 1), "\xBB");
    EXPECT_EQ(row_text(24, 0, 1), "\xC8");
    EXPECT_EQ(row_text(24, 79, 1), "\xBC");
    EXPECT_EQ(row_text(0, 1, 30), std::string(30, '\xCD'));
    EXPECT_EQ(row_text(0, 31, 17), TITLE);
    EXPECT_EQ(row_text(12, 0, 1), "\xBA");
    EXPECT_EQ(row_text(12, 79, 1), "\xBA");
    // The help text takes 51 cells, columns 15 to 65, and a zero cell follows at 66; the border
    // goes on at 67.
    EXPECT_EQ(row_text(24, 15, 52), std::string("  F1-New Player  F2-Print  Enter-Select  Esc-Exit  ") + '\0');
    EXPECT_EQ(row_text(24, 67, 12), std::string(12, '\xCD'));
    for (int row = 1; row < 24; ++row) {
        // Cells with nothing in them hold character 0, not a blank.
        EXPECT_EQ(row_text(row, 1, 78), std::string(78, '\0')) << "row " << row;
    }
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            ASSERT_EQ(attribute(column, row), LIST_ATTRIBUTE) << column << "," << row;
        }
    }
    // The last row is 24, so a cursor in row 25 is off the screen.
    EXPECT_EQ(machine().video.text.cursor_row(), 25) << "the cursor is hidden";

    // Enter on no entry chooses nothing: the screen stays and Esc still leaves it.
    boot_machine(backend);
    run_list({KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_PAGE_UP, KEY_PAGE_DOWN, KEY_ENTER});
    EXPECT_EQ(whole_screen(), empty);
}

TEST_F(ListScreenTest, PageDownShowsTheNextSixtyWhenThereAreAny)
{
    struct Case {
        int count;
        bool second_page;
    };
    // 60 entries fill the first page exactly, so page down must stay there; 61 is the smallest
    // count with a second page.
    for (const Case c : {Case{60, false}, Case{61, true}}) {
        write_ratings(entries_rated(std::vector<int16_t>(c.count, 100)));
        boot_machine(backend);
        run_list({KEY_PAGE_DOWN});
        if (!c.second_page) {
            // The literals are split because a digit after \0 would join the octal escape (\061 is
            // the single character 1), and the length is given because the first zero byte would
            // otherwise end the string.
            EXPECT_EQ(number_cells(2, 2), std::string("\0\0" "1.", 4));
            EXPECT_EQ(number_cells(50, 21), std::string("\0" "60.", 4));
            continue;
        }
        EXPECT_EQ(number_cells(2, 2), std::string("\0" "61.", 4));
        EXPECT_EQ(row_text(2, 6, 13), padded_name("P61"));
        EXPECT_EQ(row_text(3, 1, 78), std::string(78, '\0')) << "entry 61 alone";
        EXPECT_EQ(row_text(2, 26, 4), std::string(4, '\0'));
        EXPECT_EQ(attribute(6, 2), CURSOR_ATTRIBUTE) << "the cursor on the page's first entry";

        boot_machine(backend);
        run_list({KEY_PAGE_DOWN, KEY_PAGE_UP});
        EXPECT_EQ(number_cells(2, 2), std::string("\0\0" "1.", 4));
    }
}

TEST_F(ListScreenTest, NumbersAndRatingsAreRightAligned)
{
    std::vector<int16_t> ratings(100, 0);
    // The drawing keeps the order it is given and does not sort, so each value stays in the row of
    // its index. -32768 needs all six cells, sign included.
    const int16_t shown[] = {10, 100, 1000, 10000, 0, -1, -9999, -32768, 32767};
    std::copy(std::begin(shown), std::end(shown), ratings.begin());
    first_page(ratings);
    struct RatingCase {
        int index;
        std::string cells;   // columns c + 17 .. c + 22
    };
    const RatingCase rating_cases[] = {
        {0, std::string("\0\0\0\0" "10", 6)},   {1, std::string("\0\0\0" "100", 6)},
        {2, std::string("\0\0" "1000", 6)},     {3, std::string("\0" "10000", 6)},
        {4, std::string("\0\0\0\0\0" "0", 6)},  {5, std::string("\0\0\0\0" "-1", 6)},
        {6, std::string("\0" "-9999", 6)},      {7, "-32768"},
        {8, std::string("\0" "32767", 6)},
    };
    for (const RatingCase& c : rating_cases) {
        EXPECT_EQ(row_text(2 + c.index, 2 + 17, 6), c.cells) << "entry " << c.index + 1;
    }
    EXPECT_EQ(number_cells(2, 8), std::string("\0\0" "7.", 4));
    EXPECT_EQ(number_cells(2, 2 + 9), std::string("\0" "10.", 4));
    EXPECT_EQ(number_cells(26, 2), std::string("\0" "21.", 4));

    RatingList list;
    list.entries = entries_rated(ratings);
    list.entry_count = 100;
    // The last argument is the index of the page's first entry. Entry 100 has index 99, which is
    // 39 on this page: 39 / 20 = 1 gives column 2 + 24 = 26, and 39 % 20 = 19 gives row 2 + 19 =
    // 21.
    draw_list_page(list, RatingsMode::CHOOSE_PLAYER, TITLE, 60);
    EXPECT_EQ(number_cells(26, 21), "100.") << "entry 100 is the 40th of the second page";
}

TEST_F(ListScreenTest, TheCursorMovesOnlyToEntriesThatExist)
{
    // With 25 entries the second column holds just 21 to 25, so moves to the right and down both
    // meet the end of the list.
    write_ratings(entries_rated(std::vector<int16_t>(25, 1)));
    struct Case {
        std::vector<uint16_t> keys;
        int column, row;   // where the highlighted name starts
    };
    const Case cases[] = {
        {{}, 6, 2},
        {{KEY_UP}, 6, 2},
        {{KEY_LEFT}, 6, 2},
        {{KEY_DOWN, KEY_DOWN}, 6, 4},
        {{KEY_RIGHT}, 30, 2},
        {{KEY_RIGHT, KEY_RIGHT}, 30, 2},               // entry 41 does not exist
        {{KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_RIGHT}, 6, 7},   // nor entry 26
        {{KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN}, 30, 6},  // 25 is the last
        {{KEY_RIGHT, KEY_UP}, 6, 21},                  // from the top of a column to the bottom of the one before
        {{KEY_RIGHT, KEY_LEFT}, 6, 2},
    };
    for (const Case& c : cases) {
        boot_machine(backend);
        run_list(c.keys);
        // Every entry is looked at, not just the expected one, so a highlight left behind by a
        // move is caught too. Index 24, for example, is at column 6 + 24 = 30 and row 2 + 4 = 6.
        for (int entry = 0; entry < 25; ++entry) {
            const int column = 6 + 24 * (entry / 20);
            const int row = 2 + entry % 20;
            const uint8_t expected = column == c.column && row == c.row ? CURSOR_ATTRIBUTE : LIST_ATTRIBUTE;
            for (int cell = column; cell < column + 13; ++cell) {
                ASSERT_EQ(attribute(cell, row), expected) << "entry " << entry + 1 << " case " << c.column << "," << c.row;
            }
            // The highlight covers the 13 name cells but not the point before them.
            EXPECT_EQ(attribute(column - 1, row), LIST_ATTRIBUTE);
        }
    }
}

TEST_F(ListScreenTest, EnterChoosesTheEntryUnderTheCursorOnItsPage)
{
    write_ratings(entries_rated(std::vector<int16_t>(130, 1)));
    // By index, the cursor goes 0, 60, 120, 121, then page up puts it on its page's first entry,
    // 60, and not on 61; right adds 20 and down 1, which gives 81. The names count from 1, hence
    // P82.
    keys({KEY_PAGE_DOWN, KEY_PAGE_DOWN, KEY_DOWN, KEY_PAGE_UP, KEY_RIGHT, KEY_DOWN, KEY_ENTER});
    PlayerRecord record;
    ASSERT_EQ(choose(record), RATINGS_DONE);
    EXPECT_EQ(record.entry_index, 60 + 21);
    EXPECT_EQ(std::string(record.name), "P82");
}

TEST_F(ListScreenTest, TheNameBoxTakesThirteenCharactersAndRefusesBlanks)
{
    struct Case {
        std::vector<uint16_t> keys;
        std::string name;   // "" when nothing is added
    };
    const std::vector<uint16_t> fourteen = typed("ABCDEFGHIJKLMN");
    // The fourteenth letter is dropped while the box stays open, so Enter still adds the first
    // thirteen.
    std::vector<uint16_t> too_long = {KEY_F1};
    too_long.insert(too_long.end(), fourteen.begin(), fourteen.end());
    too_long.push_back(KEY_ENTER);
    const Case cases[] = {
        {too_long, "ABCDEFGHIJKLM"},
        {{KEY_F1, KEY_BACKSPACE, typed('X'), KEY_ENTER}, "X"},
        {{KEY_F1, typed('A'), typed('B'), KEY_BACKSPACE, typed('C'), KEY_ENTER}, "AC"},
        {{KEY_F1, typed(' '), typed('Q'), KEY_ENTER}, " Q"},
        {{KEY_F1, typed(0x88), typed(0xA2), typed(0xFE), KEY_ENTER}, "\x88\xA2\xFE"},   // Ив and ■
        {{KEY_F1, typed(' '), typed(' '), typed(' '), KEY_ENTER}, ""},
        {{KEY_F1, KEY_ENTER}, ""},
        {{KEY_F1, typed(0xFF), typed(0x07), KEY_DOWN, KEY_ENTER}, ""},   // none of these are typed
        {{KEY_F1, typed('Z'), KEY_ESC}, ""},
    };
    for (const Case& c : cases) {
        // Emptied for each case, as an earlier one may have added a player; the one new entry is
        // then the whole file.
        write_ratings({});
        boot_machine(backend);
        std::vector<uint16_t> words = c.keys;
        // One more Esc is enough in these cases, so Enter on an empty or blank name must itself
        // close the box without adding anyone.
        if (c.name.empty()) {
            words.push_back(KEY_ESC);   // back on the list, which Esc leaves
        }
        keys(words, backend.ticks() + 1);
        PlayerRecord record;
        const int8_t result = choose(record);
        if (c.name.empty()) {
            EXPECT_EQ(result, RATINGS_LEFT);
            EXPECT_TRUE(ratings_bytes().empty());
            continue;
        }
        ASSERT_EQ(result, RATINGS_DONE) << c.name;
        EXPECT_EQ(std::string(record.name), c.name);
        EXPECT_EQ(ratings_bytes(), entry(c.name, 2026));
        // The box as the name left it, the cursor hidden again.
        EXPECT_EQ(row_text(13, 27, 14), padded_name(c.name) + std::string(1, '\0'));
        EXPECT_EQ(attribute(27, 13), 0x58);
        // The box spans columns 25 to 42 and rows 12 to 14, with the name starting at column 27.
        EXPECT_EQ(row_text(12, 25, 1), "\xC9");
        EXPECT_EQ(row_text(14, 42, 1), "\xBC");
        EXPECT_EQ(machine().video.text.cursor_row(), 25);
    }
}

TEST_F(ListScreenTest, TheNameCursorFollowsTheTypedCharacters)
{
    std::vector<int> columns;
    // The cursor is watched while the list runs, because it is hidden again by the end. Testing
    // for row 13, the name's row, leaves out the hidden cursor in row 25, and a column is noted
    // only when it differs from the last one.
    backend.on_time = [&] {
        const TextScreen& text = machine().video.text;
        if (text.cursor_row() == 13 && (columns.empty() || columns.back() != text.cursor_column())) {
            columns.push_back(text.cursor_column());
        }
    };
    // The cursor starts at 27, A and B take it to 28 and 29, and backspace brings it back to 28.
    // The first Esc closes the box, the second leaves the list.
    keys({KEY_F1, typed('A'), typed('B'), KEY_BACKSPACE, KEY_ESC, KEY_ESC});
    PlayerRecord record;
    ASSERT_EQ(choose(record), RATINGS_LEFT);
    EXPECT_EQ(columns, (std::vector<int>{27, 28, 29, 28}));
}

TEST_F(ListScreenTest, ARussianTitleGivesTheRussianHelpLine)
{
    // "    ИГРОК      " in code page 866: the fourth character is a blank, so still English;
    // with the letter in fourth place it is Russian.
    const char english[] = "   \x20\x88\x83\x90\x8E\x8A        ";
    // The letters stand one place further left than above, with one more blank behind them to keep
    // the 17 cells.
    const char russian[] = "   \x88\x83\x90\x8E\x8A         ";
    // An empty list will do, since the two draws differ in nothing but the title.
    RatingList list;
    draw_list_page(list, RatingsMode::CHOOSE_PLAYER, english, 0);
    EXPECT_EQ(row_text(24, 15, 4), "  F1");
    draw_list_page(list, RatingsMode::CHOOSE_PLAYER, russian, 0);
    // " F1-Новый игрок ...": Н is 8Dh, о AEh, в A2h.
    EXPECT_EQ(row_text(24, 15, 7), " F1-\x8D\xAE\xA2");
    EXPECT_EQ(row_text(24, 65, 3), std::string(" \0\xCD", 3)) << "51 cells, then one blank";
    EXPECT_EQ(row_text(0, 31, 17), russian);
}

TEST_F(ListScreenTest, ShowingTheListHasNoHelpLineAndNoCursorAndEndsOnEscSpaceOrEnter)
{
    write_ratings(entries_rated(std::vector<int16_t>(70, 9)));
    for (const uint16_t end : {KEY_ESC, KEY_SPACE, KEY_ENTER}) {
        boot_machine(backend);
        // The first page down shows entry 61 and the second has nowhere to go with 70 entries. The
        // arrow and the letter do not end the list, or the second page would never show.
        keys({KEY_DOWN, typed('q'), KEY_PAGE_DOWN, KEY_PAGE_DOWN, end}, backend.ticks() + 1);
        PlayerRecord unused;
        run_ratings(unused, RatingsMode::SHOW_LIST, "  RATING - LIST  ", RATINGS_FILE);
        EXPECT_EQ(row_text(0, 31, 17), "  RATING - LIST  ");
        EXPECT_EQ(number_cells(2, 2), std::string("\0" "61.", 4));
        // Where choosing shows its help line, the bottom border runs unbroken from corner to
        // corner.
        EXPECT_EQ(row_text(24, 1, 78), std::string(78, '\xCD'));
        // Entries 61 to 70 take rows 2 to 11, and none of their names may be highlighted.
        for (int row = 2; row < 12; ++row) {
            EXPECT_EQ(attribute(6, row), LIST_ATTRIBUTE);
        }
    }
    EXPECT_TRUE(backend.ticks() < 100) << "each end key ended the screen";
}

}  // namespace
