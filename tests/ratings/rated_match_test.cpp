/*
 * Checks what a rated match does to its two players: how they are chosen, how many points change
 * hands, how the score panels count them, and what the list file holds afterwards. The rule tests
 * call the functions directly with tables of numbers. The other tests run the screens on a machine
 * without a display: keys are queued with the ticks at which they fall due, the on_time callback
 * looks at the pixels while the call under test is still running, and the text screen and the file
 * are examined once it has returned. Each fixture's SetUp runs its parent's first.
 */
#include <algorithm>
#include <set>

#include "common/video_services.h"
#include "game/match/match_state.h"
#include "game/match/rated_match.h"
#include "game/ratings/rating_list.h"
#include "game/ratings/rating_rule.h"
#include "game/rules/game_state.h"
#include "tests/rules/game_fixture.h"
#include "ratings_fixture.h"

namespace {

// A positive change goes to the right player and is taken from the left one, a negative change the
// other way. The rows fit one sum: (right score - left score + left rating - right rating) / 10,
// then 10 more if the right score is higher or 10 less if the left one is. For 400 against 100 at
// 20:10 that is (-10 + 300) / 10 = 29, less 10, so 19.
TEST(RatingRule, WeighsTheScoreAgainstTheRatingDifference)
{
    struct Case {
        int16_t left_rating, right_rating;
        int32_t left_score, right_score;
        int16_t change;
    };
    // The last row shows that scores and ratings are added before the division. The score
    // difference turns over to -1, (-1 + 200) / 10 is 19, and the right player's win makes it 29;
    // dividing the two parts separately would give 30.
    const Case cases[] = {
        {100, 100, 50, 20, -13},   // the left player gains 13
        {100, 100, 30, 30, 0},
        {200, 100, 30, 10, -2},    // a favourite gains little
        {400, 100, 20, 10, 19},    // and loses points by winning narrowly
        {5, 100, 0, 50, 6},        // the loser falls below 0: 5 - 6
        {0, 0, 15, 0, -11},        // -15 / 10 is truncated toward zero
        {0, 0, 0, 15, 11},
        {30000, -30000, 0, 0, -553},   // 60000 in 16 bits is -5536
        // Absurd scores: the sum turns over in 32 bits, its tenth in 16.
        {0, 0, INT32_MIN, 1, 13118},           // 2^31 + 1 is -2147483647
        {0, 0, INT32_MAX, INT32_MIN, -10},     // 1 - 2^32 is 1
        {100, -100, INT32_MIN, INT32_MAX, 29},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rating_change(c.left_rating, c.right_rating, c.left_score, c.right_score), c.change)
            << c.left_rating << "/" << c.right_rating << " " << c.left_score << ":" << c.right_score;
    }
}

// The left rating becomes left - change and the right one right + change, so one amount has to fit
// both. In the last row the left player has 8 points to lose before -32768 and the right player 7
// to gain before 32767, so 3276 shrinks to 7.
TEST(RatingRule, NoRatingTurnsOverAtTheEndsOfTheScale)
{
    struct Case {
        int16_t left_rating, right_rating, change, moved;
    };
    const Case cases[] = {
        {100, 100, -13, -13},
        {32767, 0, -10, 0},          // the top rating gains nothing more
        {32760, 0, -10, -7},
        {-32768, 0, 10, 0},          // the bottom rating loses nothing more
        {0, 32767, 10, 0},
        {0, 32767, -10, -10},
        {-32768, 32767, 10, 0},
        {32767, -32768, 10, 10},
        {-32760, 32760, 3276, 7},    // as far as the nearer end: 32767 for the right player
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bounded_change(c.left_rating, c.right_rating, c.change), c.moved)
            << c.left_rating << "/" << c.right_rating << " " << c.change;
    }
}

constexpr uint8_t PANEL_BLUE = 9;

// The number a score panel shows, read off its six digit places: ' ' for a plain place.
std::string panel_number(int side)
{
    // Places run from 5, the leftmost, to 0, the units. On the left panel they start at x = 200
    // and end with the one at x = 280.
    std::string shown;
    for (int place = 5; place >= 0; --place) {
        const int x0 = (side == 0 ? 280 : 424) - 16 * place;
        // The 256 pixels of a place are gathered row by row, which is the order test_digit_colours
        // has to use for the comparison to work.
        std::vector<uint8_t> colours;
        for (int y = 225; y < 241; ++y) {
            for (int x = x0; x < x0 + 16; ++x) {
                colours.push_back(machine().video.planar.pixel(x, y));
            }
        }
        // A place that is neither plain nor exactly one digit stays '?', so a half-drawn digit
        // fails the test instead of being passed over.
        char c = '?';
        if (colours == std::vector<uint8_t>(256, PANEL_BLUE)) {
            c = ' ';
        }
        for (int digit = 0; digit < 10; ++digit) {
            if (colours == test_digit_colours(digit)) {
                c = static_cast<char>('0' + digit);
            }
        }
        shown += c;
    }
    // Only leading blanks are dropped. If the hundreds digit were left standing when 100 falls to
    // 99, this would read "199".
    const size_t start = shown.find_first_not_of(' ');
    return start == std::string::npos ? "" : shown.substr(start);
}

// Tells which colours occur, not where, so a name's ink and ground can be checked whatever its
// letters look like.
std::set<uint8_t> colours_in(int x0, int y0, int width, int height)
{
    std::set<uint8_t> colours;
    for (int y = y0; y < y0 + height; ++y) {
        for (int x = x0; x < x0 + width; ++x) {
            colours.insert(machine().video.planar.pixel(x, y));
        }
    }
    return colours;
}

class RatedMatchTest : public RatingsTest {
protected:
    void SetUp() override
    {
        RatingsTest::SetUp();
        // Known glyphs and digits in the game state are what make the panels readable:
        // panel_number compares pixels with these same test digits.
        fill_test_glyphs(gs);
        fill_test_digits(gs);
    }
    // Makes a chosen player without going through the list. The index has to be his entry's place
    // in the file, since his result is stored there. Only the 13 name bytes are copied, without a
    // terminator.
    void pick(int player, const char* name, int16_t index, int16_t rating)
    {
        std::copy_n(padded_name(name).data(), 13, gs.players[player].name);
        gs.players[player].entry_index = index;
        gs.players[player].rating = rating;
    }

    GameState gs;
};

// The two panel numbers and the tick at which this pair was first seen; the gaps between these
// ticks give the speed of the count.
struct Shown {
    uint32_t tick;
    std::string left, right;
};

// A 30 point lead at equal ratings moves 30 / 10 + 10 = 13 points. EF does not play, and its 100
// has to end up between the two others. In the second case the file goes from 87, 113, 100 through
// 113, 87, 100 to 113, 100, 87 in the resort.
TEST_F(RatedMatchTest, TheRatingsRunOnThePanelsTwoTicksAStepAndGoToTheFile)
{
    struct Case {
        int32_t left_score, right_score;
        int16_t left_after, right_after;
        std::vector<int16_t> file_after;   // stored, then one resort
    };
    const Case cases[] = {
        {50, 20, 113, 87, {113, 100, 87}},
        {20, 50, 87, 113, {113, 100, 87}},   // the falling rating loses its hundreds digit
    };
    for (const Case& c : cases) {
        write_ratings(std::vector<uint8_t>());
        // Entries are appended in this order, which gives AB and CD the indexes 0 and 1 that are
        // passed to pick below.
        for (const auto& [name, rating] : {std::pair{"AB", 100}, std::pair{"CD", 100}, std::pair{"EF", 100}}) {
            std::vector<uint8_t> file = ratings_bytes();
            const std::vector<uint8_t> one = entry(name, static_cast<int16_t>(rating));
            file.insert(file.end(), one.begin(), one.end());
            write_ratings(file);
        }
        boot_machine(backend);
        set_video_mode(MODE_GRAPHICS);
        pick(0, "AB", 0, 100);
        pick(1, "CD", 1, 100);
        std::vector<Shown> shown;
        std::set<uint8_t> left_name, right_name;
        // Looked at once a tick: the counters change only as a tick begins.
        uint32_t looked_at = UINT32_MAX;
        backend.on_time = [&] {
            // There are no panels to read once the list is open in text mode. Returning here also
            // lets left_name and right_name keep the colours of the last look at the panels.
            if (machine().video.mode != VideoMode::GRAPHICS || backend.ticks() == looked_at) {
                return;
            }
            looked_at = backend.ticks();
            const Shown now{backend.ticks(), panel_number(0), panel_number(1)};
            if (shown.empty() || shown.back().left != now.left || shown.back().right != now.right) {
                shown.push_back(now);
            }
            left_name = colours_in(200, 207, 16, 14);
            right_name = colours_in(344, 207, 16, 14);
        };
        // The count takes 13 steps of 2 ticks, so after 200 ticks it is long over and Esc closes
        // the list that follows it.
        keys({KEY_ESC}, backend.ticks() + 200);
        MatchState ms;
        ms.score = {c.left_score, c.right_score};
        change_ratings(gs, ms);

        // The starting pair and 13 steps make 14 different pairs; a skipped value would leave
        // fewer.
        ASSERT_EQ(shown.size(), 14u);
        const int direction = c.left_after > 100 ? 1 : -1;
        for (int step = 0; step < 14; ++step) {
            EXPECT_EQ(shown[step].left, std::to_string(100 + direction * step)) << "step " << step;
            EXPECT_EQ(shown[step].right, std::to_string(100 - direction * step)) << "step " << step;
            if (step > 0) {
                EXPECT_EQ(shown[step].tick - shown[step - 1].tick, 2u) << "step " << step;
            }
        }
        // The loser's name in blue on black, the gainer's light cyan on the light blue panel.
        const std::set<uint8_t> loser = {0, 1};
        const std::set<uint8_t> gainer = {PANEL_BLUE, 11};
        EXPECT_EQ(left_name, direction > 0 ? gainer : loser);
        EXPECT_EQ(right_name, direction > 0 ? loser : gainer);

        EXPECT_EQ(gs.players[0].rating, c.left_after);
        EXPECT_EQ(gs.players[1].rating, c.right_after);
        const std::vector<uint8_t> file = ratings_bytes();
        std::vector<int16_t> ratings;
        for (size_t at = 0; at < file.size(); at += RATING_ENTRY_SIZE) {
            // Bytes 13 and 14 of an entry are its rating, high byte first. Their combination is an
            // int, and the cast to 16 bits restores the sign.
            ratings.push_back(static_cast<int16_t>(file[at + 13] << 8 | file[at + 14]));
        }
        EXPECT_EQ(ratings, c.file_after);
        EXPECT_EQ(machine().video.mode, VideoMode::TEXT);
        EXPECT_EQ(row_text(0, 31, 17), "  RATING - LIST  ");
        EXPECT_EQ(row_text(24, 15, 4), std::string(4, '\xCD')) << "browsing: no help line";
    }
}

TEST_F(RatedMatchTest, NoPointsToMoveLeaveThePanelsPlain)
{
    write_ratings(entries_rated({100, 100}));
    set_video_mode(MODE_GRAPHICS);
    pick(0, "P1", 0, 100);
    pick(1, "P2", 1, 100);
    std::set<uint8_t> panels;
    backend.on_time = [&] {
        if (machine().video.mode == VideoMode::GRAPHICS) {
            // 112 by 41 pixels take in the name and all six digit places, so a stray mark in
            // either is noticed. If graphics mode were never seen, the set would stay empty and
            // the test would fail as well.
            panels = colours_in(192, 205, 112, 41);
            const std::set<uint8_t> right = colours_in(336, 205, 112, 41);
            panels.insert(right.begin(), right.end());
        }
    };
    keys({KEY_ESC}, 100);
    MatchState ms;
    ms.score = {40, 40};
    change_ratings(gs, ms);
    EXPECT_EQ(panels, std::set<uint8_t>{PANEL_BLUE});
    EXPECT_EQ(ratings_bytes(), entries_rated({100, 100}));
}

// The ratings leave a gap around 2026, the rating of a new player, so that he goes in at index 1
// and moves BORIS and CARL down.
class ChoosePlayersTest : public RatedMatchTest {
protected:
    void SetUp() override
    {
        RatedMatchTest::SetUp();
        std::vector<uint8_t> file;
        for (const auto& [name, rating] : {std::pair{"ANNA", 3000}, std::pair{"BORIS", 2000}, std::pair{"CARL", 1000}}) {
            const std::vector<uint8_t> one = entry(name, static_cast<int16_t>(rating));
            file.insert(file.end(), one.begin(), one.end());
        }
        write_ratings(file);
    }
    bool choose_with(const std::vector<uint16_t>& words)
    {
        keys(words, backend.ticks() + 1);
        return choose_players(gs);
    }
};

TEST_F(ChoosePlayersTest, TheSamePlayerTwiceStartsAgainWithTheLeftPlayer)
{
    // Two Enters take ANNA for both sides, and the next key already belongs to a new choice of the
    // left player, not to a confirmation. One step down then takes BORIS, and Enter takes ANNA on
    // the right. The names arrive without their padding spaces.
    ASSERT_TRUE(choose_with({KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER, typed('y')}));
    EXPECT_EQ(std::string(gs.players[0].name), "BORIS");
    EXPECT_EQ(std::string(gs.players[1].name), "ANNA");
    EXPECT_EQ(gs.players[0].entry_index, 1);
    EXPECT_EQ(gs.players[1].entry_index, 0);
}

TEST_F(ChoosePlayersTest, TheConfirmationAcceptsYesInBothLayoutsEnterAndSpace)
{
    // 8Dh and ADh are the capital and the small Н of code page 866, the letter on the Y key of a
    // Russian keyboard.
    for (const uint16_t yes : {typed('Y'), typed('y'), typed(0x8D), typed(0xAD), KEY_ENTER, KEY_SPACE}) {
        boot_machine(backend);
        ASSERT_TRUE(choose_with({KEY_ENTER, KEY_DOWN, KEY_ENTER, yes})) << std::hex << yes;
        EXPECT_EQ(gs.key_slot_1, yes & 0xFF);
        // C9h and BCh are double-line corners, top left and bottom right: the box spans rows 11 to
        // 14 and columns 20 to 60.
        EXPECT_EQ(row_text(11, 20, 1), "\xC9");
        EXPECT_EQ(row_text(14, 60, 1), "\xBC");
        EXPECT_EQ(row_text(12, 25, 13), padded_name("ANNA"));
        EXPECT_EQ(row_text(12, 39, 1), "-");
        EXPECT_EQ(row_text(12, 42, 13), padded_name("BORIS"));
        EXPECT_EQ(row_text(13, 33, 11), "Correctly ?");
        // attribute takes the column first, while row_text takes the row first.
        EXPECT_EQ(attribute(33, 13), 0x30);
        EXPECT_EQ(attribute(59, 13), 0x30);
    }
}

TEST_F(ChoosePlayersTest, AnyOtherAnswerStartsAgainAndEscLeaves)
{
    struct Case {
        std::vector<uint16_t> keys;
        const char* what;
    };
    const Case cases[] = {
        {{KEY_ENTER, KEY_DOWN, KEY_ENTER, typed('n'), KEY_ESC}, "n, then Esc at the left player"},
        {{KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_UP, KEY_ESC}, "an arrow key, then Esc"},
        {{KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ESC, KEY_ESC}, "Esc is no answer either"},
        {{KEY_ESC}, "Esc at the left player"},
        {{KEY_ENTER, KEY_ESC}, "Esc at the right player"},
    };
    for (const Case& c : cases) {
        boot_machine(backend);
        EXPECT_FALSE(choose_with(c.keys)) << c.what;
        // The only case with two keys is the one where Esc comes at the right player, so its title
        // is the one left on the screen.
        EXPECT_EQ(row_text(0, 31, 17), c.keys.size() == 2 ? "   RIGHT PLAYER  " : "    LEFT PLAYER  ") << c.what;
    }
}

TEST_F(ChoosePlayersTest, ARightPlayerAddedBeforeTheLeftPlayersEntryKeepsTheLeftResultOnIt)
{
    ASSERT_TRUE(choose_with({KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_F1, typed('N'), typed('E'), typed('W'), KEY_ENTER,
                             typed('y')}));
    // NEW, rated 2026, went in before BORIS (2000) and moved CARL from 2 to 3.
    EXPECT_EQ(gs.players[1].entry_index, 1);
    EXPECT_EQ(std::string(gs.players[0].name), "CARL");
    ASSERT_EQ(gs.players[0].entry_index, 3);

    gs.players[0].rating = 999;
    // The store goes by entry_index. With the old index 2 the 999 would land in BORIS's entry at
    // byte 42 instead of CARL's at byte 63.
    ASSERT_EQ(run_ratings(gs.players[0], RatingsMode::STORE_RESULT, "", RATINGS_FILE), RATINGS_DONE);
    const std::vector<uint8_t> file = ratings_bytes();
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 21, file.begin() + 42), entry("NEW", 2026));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 63, file.end()), entry("CARL", 999));
}

TEST_F(ChoosePlayersTest, ALeftPlayerWhoseEntryMadeRoomForTheRightOneChoosesAgain)
{
    // A full list: the left player takes the last entry, which the right player's addition drops.
    std::vector<int16_t> ratings(MAX_RATING_ENTRIES, 3000);
    // A new player's 2026 goes behind the 998 entries of 3000 and before this one, which becomes
    // number 1000 and is dropped.
    ratings.back() = 1000;
    write_ratings(entries_rated(ratings));
    std::vector<uint16_t> words(16, KEY_PAGE_DOWN);   // the page from entry 961
    // A page holds 60 entries in columns of 20: 16 pages down lead to entry 961, one column right
    // to 981, and 18 steps down to 999.
    words.push_back(KEY_RIGHT);
    words.insert(words.end(), 18, KEY_DOWN);   // entry 999
    for (const uint16_t key : {KEY_ENTER, KEY_F1, typed('N'), KEY_ENTER, KEY_ESC}) {
        words.push_back(key);
    }
    // The last Esc answers the new question for a left player; no confirmation is asked for a
    // player whose entry is gone.
    EXPECT_FALSE(choose_with(words));
    EXPECT_EQ(row_text(0, 31, 17), "    LEFT PLAYER  ") << "asked again";
    const std::vector<uint8_t> file = ratings_bytes();
    ASSERT_EQ(file.size(), size_t{MAX_RATING_ENTRIES} * RATING_ENTRY_SIZE);
    EXPECT_EQ(std::vector<uint8_t>(file.end() - RATING_ENTRY_SIZE, file.end()), entry("N", 2026));
}

}  // namespace
