// The options of pairfall.ini around the key table and the play screen, each on and off: off is the
// game as it always was.
#include <fstream>
#include <iterator>
#include <set>

#include "common/editor_ini_rows.h"
#include "common/screen.h"
#include "common/video_services.h"
#include "game/comforts/key_comforts.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/level_end.h"
#include "game/match/level_start.h"
#include "game/comforts/play_comforts.h"
#include "platform/keyboard/gamepad_codes.h"
#include "game/match/play_loop.h"
#include "game/comforts/saved_keys.h"
#include "game/comforts/screen_label.h"
#include "game/options/options.h"
#include "game/rules/background.h"
#include "game/rules/indicators.h"
#include "game/rules/well_grid.h"
#include "tests/match/match_fixture.h"

namespace {

constexpr uint16_t BIOS_DOWN = 0x5000, BIOS_ENTER = 0x1C0D;

class OptionsTest : public MatchTest {
protected:
    ~OptionsTest() override { set_options({}); }

    // The menu's DEFINE KEYS, then EXIT once the keys are in; with key_names on, after one more key
    // (the table then stays on the screen until it comes).
    void define_keys_from_menu(const std::vector<uint16_t>& keys)
    {
        write_levels({level_record({}, 5)});
        start_up_game();
        for (uint32_t tick : {2, 3, 4}) {
            backend.bios_key(tick, BIOS_DOWN);
        }
        backend.bios_key(5, BIOS_ENTER);
        uint32_t tick = 10;
        for (uint16_t key : keys) {
            tap(tick, key);
            tick += 2;
        }
        // Before the last key, which brings the menu back; with key_names on, with all keys in, and
        // after the key that goes on.
        const uint32_t go_on_tick = tick + 10;
        if (options().key_names) {
            tap(go_on_tick, usage::SPACE);
        }
        take_text_snapshots({tick - 3, go_on_tick - 1, go_on_tick + 4});
        backend.bios_key(go_on_tick + 6, BIOS_DOWN);
        backend.bios_key(go_on_tick + 8, BIOS_ENTER);
        ASSERT_TRUE(run_menu());
        defined_screen = snapshots.at(tick - 3);
        finished_screen = snapshots.at(go_on_tick - 1);
        after_screen = snapshots.at(go_on_tick + 4);
    }

    TextScreen defined_screen;    // all rows but the last defined
    TextScreen finished_screen;   // all rows defined, a moment later
    TextScreen after_screen;      // after one key more
};

std::vector<uint8_t> file_bytes(const char* name)
{
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// pairfall --help and the file the game writes hold every row of both sections.
TEST(OptionsText, HelpAndTheWrittenFileNameEveryOptionOfBothPrograms)
{
    TempDir dir;
    write_ini_where_missing();
    std::ifstream file(INI_FILE_NAME);
    const std::string written{std::istreambuf_iterator<char>(file), {}};
    const std::string help = ini_options_help();
    std::vector<IniRow> rows = ini_rows(game_ini_options());
    rows.insert(rows.end(), EDITOR_INI_ROWS.begin(), EDITOR_INI_ROWS.end());
    for (const IniRow& row : rows) {
        EXPECT_NE(help.find("  " + std::string(row.name) + " "), std::string::npos) << row.name;
        EXPECT_NE(help.find(row.comment), std::string::npos) << row.name;
        EXPECT_NE(written.find("; " + std::string(row.comment) + "\n" + std::string(row.name) + " = off\n"),
                  std::string::npos)
            << row.name;
    }
    EXPECT_LT(written.find("[pairfall]"), written.find("[leveledit]"));
}

TEST_F(OptionsTest, RememberKeysSavesTheTableAndTheNextStartTakesItBack)
{
    Options chosen;
    chosen.remember_keys = true;
    set_options(chosen);
    define_keys_from_menu({MATCH_KEYS.begin(), MATCH_KEYS.end()});
    EXPECT_EQ(file_bytes(KEYS_FILE), std::vector<uint8_t>(MATCH_SCAN_CODES.begin(), MATCH_SCAN_CODES.end()));

    GameState next;
    keys_at_start(next);
    EXPECT_EQ(next.keys, MATCH_SCAN_CODES);
}

TEST_F(OptionsTest, WithoutRememberKeysNothingIsSavedOrTaken)
{
    define_keys_from_menu({MATCH_KEYS.begin(), MATCH_KEYS.end()});
    EXPECT_FALSE(std::filesystem::exists(KEYS_FILE));
    play_directory.write(KEYS_FILE, {MATCH_SCAN_CODES.begin(), MATCH_SCAN_CODES.end()});
    GameState next;
    keys_at_start(next);
    EXPECT_EQ(next.keys, KeyTable{});
}

TEST_F(OptionsTest, ASavedTableThatIsNotTenDifferentKeysIsPassedOver)
{
    Options chosen;
    chosen.remember_keys = true;
    set_options(chosen);
    std::vector<uint8_t> good(MATCH_SCAN_CODES.begin(), MATCH_SCAN_CODES.end());
    std::vector<std::vector<uint8_t>> bad = {{}, {good.begin(), good.end() - 1}, good, good, good, good};
    bad[2].push_back(0x20);   // eleven bytes
    bad[3][9] = bad[3][0];    // a key twice
    bad[4][3] = 0x90;         // a break code
    bad[5][5] = 0;            // no key
    for (const std::vector<uint8_t>& bytes : bad) {
        play_directory.write(KEYS_FILE, bytes);
        GameState next;
        ::testing::internal::CaptureStderr();
        keys_at_start(next);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(next.keys, KeyTable{}) << bytes.size();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    // Gamepad controls are keys too.
    good[0] = gamepad_code(0, 0);
    good[9] = gamepad_code(1, GAMEPAD_CONTROLS - 1);
    play_directory.write(KEYS_FILE, good);
    GameState next;
    keys_at_start(next);
    EXPECT_EQ(next.keys[9], gamepad_code(1, GAMEPAD_CONTROLS - 1));
}

TEST_F(OptionsTest, KeyNamesAreWrittenBesideTheRowsAndARefusedKeyBeeps)
{
    Options chosen;
    chosen.key_names = true;
    set_options(chosen);
    std::vector<uint16_t> keys(MATCH_KEYS.begin(), MATCH_KEYS.end());
    keys.insert(keys.begin() + 2, usage::Q);   // taken by row 0
    define_keys_from_menu(keys);
    EXPECT_EQ(gs->keys, MATCH_SCAN_CODES);
    const std::array<std::string, KEY_COUNT> names = {"Q", "A", "W", "D", "S", "Left", "Up", "Right", "Down", "P"};
    for (int row = 0; row < KEY_COUNT - 1; ++row) {
        EXPECT_EQ(text_row(defined_screen, 8 + row, 56, int(names[row].size()) + 1), names[row] + '\0') << row;
    }
    // The names stand in the table's own colours, black on cyan, in a pane with a blue border that
    // joins the table's; the table's cells are as without the names.
    for (int row = 7; row < 19; ++row) {
        for (int column = 53; column < 78; ++column) {
            const bool pane = row >= 8 && row <= 17 && column >= 55 && column <= 75;
            EXPECT_EQ(defined_screen.attribute(column, row), pane ? 0x30 : 0x10) << column << "," << row;
        }
    }
    EXPECT_EQ(defined_screen.attribute(78, 10), 0x50);
    // All ten in, the table stays, asking for a key, until one comes; then the menu.
    EXPECT_EQ(text_row(finished_screen, 17, 56, 2), std::string("P\0", 2));
    EXPECT_EQ(text_row(finished_screen, 17, 49, 4), "WELL");
    EXPECT_EQ(finished_screen.attribute(49, 17), 0x30) << "the last row blinks no longer";
    EXPECT_EQ(text_row(finished_screen, 18, 46, 11), "PRESS A KEY");
    EXPECT_EQ(finished_screen.attribute(46, 18), 0x1F);
    EXPECT_NE(text_row(after_screen, 8, 28, 19), "TO LEAVE OFF PLAY: ") << "the menu is back";
    // The refused Q, and only it, sounds.
    ASSERT_FALSE(backend.speaker_log().empty());
    EXPECT_TRUE(backend.speaker_log().front().enabled);
    EXPECT_FALSE(machine().speaker.enabled());
}

TEST_F(OptionsTest, WithoutKeyNamesTheRowsStandAloneAndARefusalIsSilent)
{
    std::vector<uint16_t> keys(MATCH_KEYS.begin(), MATCH_KEYS.end());
    keys.insert(keys.begin() + 2, usage::Q);
    define_keys_from_menu(keys);
    EXPECT_EQ(gs->keys, MATCH_SCAN_CODES);
    for (int row = 0; row < KEY_COUNT - 1; ++row) {
        EXPECT_EQ(text_row(defined_screen, 8 + row, 56, 5), std::string(5, '\0')) << row;
        EXPECT_EQ(defined_screen.attribute(56, 8 + row), 0x50) << row;
    }
    EXPECT_TRUE(backend.speaker_log().empty());
    // The last key brings the menu back at once.
    EXPECT_NE(text_row(finished_screen, 8, 28, 19), "TO LEAVE OFF PLAY: ");
}

// The play screen: a level started with the keys defined.
class PlayOptionsTest : public OptionsTest, public ::testing::WithParamInterface<bool> {
protected:
    void start(const Options& chosen)
    {
        set_options(chosen);
        start_level_in_play(level_record({"", "", "", "", "", "", "", "", "", "", "7"}, 9));
    }
    // All four planes of the middle of the screen, where the pause label goes.
    static std::vector<uint8_t> middle()
    {
        std::vector<uint8_t> bytes;
        for (int plane = 0; plane < 4; ++plane) {
            for (int line = 160; line < 190; ++line) {
                for (int byte = 34; byte < 46; ++byte) {
                    bytes.push_back(machine().video.planar.plane_byte(plane, line * BYTES_PER_LINE + byte));
                }
            }
        }
        return bytes;
    }
    static bool goal_line_whole(const GameState& gs, int well)
    {
        for (int plane = 0; plane < 4; ++plane) {
            for (int line : {293, 294}) {
                for (int byte = 0; byte < WELL_BYTES; ++byte) {
                    if (machine().video.planar.plane_byte(plane, gs.well_origin[well] + line * BYTES_PER_LINE + byte) != 0xFF) {
                        return false;
                    }
                }
            }
        }
        return true;
    }
};

TEST_P(PlayOptionsTest, PauseLabelShowsWhileTheGameStandsAndLeavesThePictureAsItWas)
{
    {
        const bool label = GetParam();
        Options chosen;
        chosen.pause_label = label;
        start(chosen);
        const uint32_t pause_tick = level_start + 3;
        tap(pause_tick, usage::P);
        tap(pause_tick + 40, usage::P);
        std::map<uint32_t, std::vector<uint8_t>> seen;
        backend.observe([&seen](HeadlessBackend& b) { seen[b.ticks()] = middle(); });
        ASSERT_FALSE(play_until(pause_tick + 70));
        EXPECT_EQ(seen.at(pause_tick + 20) != seen.at(pause_tick - 1), label);
        EXPECT_EQ(seen.at(pause_tick + 60), seen.at(pause_tick - 1));
    }
}

// The colours of the pixels in a box of the graphics screen, lines and bytes given.
std::set<int> colours_in(int first_line, int last_line, int first_byte, int last_byte)
{
    std::set<int> colours;
    for (int line = first_line; line <= last_line; ++line) {
        for (int x = first_byte * 8; x < (last_byte + 1) * 8; ++x) {
            int colour = 0;
            for (int plane = 0; plane < 4; ++plane) {
                const uint8_t byte = machine().video.planar.plane_byte(plane, line * BYTES_PER_LINE + x / 8);
                colour |= ((byte >> (7 - x % 8)) & 1) << plane;
            }
            colours.insert(colour);
        }
    }
    return colours;
}

// The SPEED label lies in the middle of the screen, where PAUSE goes: it stands on a black plate
// with a white frame that covers the label whole, so that nothing of it shows around the letters.
TEST_P(PlayOptionsTest, PauseLabelStandsOnAPlateThatHidesTheSpeedLabel)
{
    const bool label = GetParam();
    Options chosen;
    chosen.pause_label = label;
    start(chosen);
    // The match's background, which the level start leaves in place and which has the label.
    load_background("fone.dat");
    const uint32_t pause_tick = level_start + 3;
    tap(pause_tick, usage::P);
    ASSERT_FALSE(play_until(pause_tick + 20));
    // The SPEED label's box, between the two speed counters.
    const std::set<int> speed_label = colours_in(176, 186, 38, 41);
    if (!label) {
        EXPECT_NE(speed_label, (std::set<int>{0, 15})) << "the SPEED label is where the plate goes";
        return;
    }
    EXPECT_EQ(speed_label, (std::set<int>{0, 15}));
    // The plate: its frame white all round, the letters white on black inside.
    const int top = ScreenLabel::TOP_LINE;
    const int bottom = top + ScreenLabel::PLATE_LINES - 1;
    EXPECT_EQ(colours_in(top, top, 36, 42), std::set<int>{15});
    EXPECT_EQ(colours_in(bottom, bottom, 36, 42), std::set<int>{15});
    EXPECT_EQ(colours_in(top, bottom, 36, 36).count(15), 1u);
    EXPECT_EQ(colours_in(top + 1, bottom - 1, 37, 41), (std::set<int>{0, 15}));
    EXPECT_EQ(colours_in(top + 1, top + ScreenLabel::MARGIN_LINES - 1, 37, 41), std::set<int>{0});
}

TEST_P(PlayOptionsTest, SteadyGoalLineShowsFromTheLevelsFirstPictureAndThroughTheCounting)
{
    {
        const bool steady = GetParam();
        Options chosen;
        chosen.steady_goal_line = steady;
        std::map<uint32_t, bool> whole_while_waiting;
        backend.observe([&](HeadlessBackend& b) {
            if (gs->piece_row[0] == 0 && machine().video.mode == VideoMode::GRAPHICS) {
                whole_while_waiting[b.ticks()] = goal_line_whole(*gs, 0) && goal_line_whole(*gs, 1);
            }
        });
        start(chosen);
        ASSERT_FALSE(whole_while_waiting.empty());
        EXPECT_EQ(whole_while_waiting.rbegin()->second, steady) << "before the pieces come";
        // A square on the goal line's row, counted away.
        backend.observe(nullptr);
        draw_cell(*gs, 0, 3, 20, 5);
        draw_cell(*gs, 0, 4, 21, 5);
        draw_goal_line(*gs, 0);
        ms.level_outcome = OUTCOME_LEFT_TOPPED_OUT;
        end_level(*gs, ms);
        EXPECT_EQ(goal_line_whole(*gs, 0), steady) << "after the counting";
    }
}

TEST_F(PlayOptionsTest, ConfirmCloseAsksNGoesOnAndYEnds)
{
    Options chosen;
    chosen.confirm_close = true;
    start(chosen);
    const uint32_t close_tick = level_start + 3;
    backend.close_window(close_tick);
    tap(close_tick + 10, usage::D);   // no answer: passed over
    tap(close_tick + 20, 0x11);       // N
    backend.close_window(close_tick + 40);
    tap(close_tick + 50, 0x1C);       // Y
    std::map<uint32_t, std::vector<uint8_t>> seen;
    std::map<uint32_t, int16_t> column;
    backend.observe([&](HeadlessBackend& b) {
        seen[b.ticks()] = middle();
        column[b.ticks()] = gs->piece_column[0];
    });
    ask_before_close(true);
    uint32_t ended_at = 0;
    try {
        play_level(*gs, ms);
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
        ended_at = backend.ticks();
    }
    EXPECT_EQ(ended_at, close_tick + 50);
    EXPECT_NE(seen.at(close_tick + 5), seen.at(close_tick - 1)) << "the question shows";
    EXPECT_EQ(seen.at(close_tick + 30), seen.at(close_tick - 1)) << "the picture is back after N";
    EXPECT_EQ(column.at(close_tick + 15), column.at(close_tick - 1)) << "D while asked moves nothing";
    EXPECT_EQ(machine().video.mode, VideoMode::TEXT);
}

TEST_F(PlayOptionsTest, AWindowClosedWhileTheLevelStartsAsksOnceThePiecesFall)
{
    Options chosen;
    chosen.confirm_close = true;
    set_options(chosen);
    ask_before_close(true);
    backend.close_window(3);
    start(chosen);
    EXPECT_GT(level_start, 3u) << "the level started all the same";
    EXPECT_TRUE(machine().window_close.requested);
    tap(level_start + 5, 0x1C);   // Y
    uint32_t ended_at = 0;
    try {
        play_level(*gs, ms);
    } catch (const ProgramEnd&) {
        ended_at = backend.ticks();
    }
    EXPECT_EQ(ended_at, level_start + 5);
}

TEST_F(PlayOptionsTest, WithoutConfirmCloseAClosedWindowEndsAtOnce)
{
    start(Options{});
    ask_before_close(true);
    EXPECT_FALSE(play_until(level_start + 3));
    EXPECT_EQ(backend.ticks(), level_start + 3);
}

// Whether a match is on is said to the platform with the option off and on (a page warns before it
// is left then); only with the option does a close ask.
TEST_P(PlayOptionsTest, TheMatchBeingOnIsSaidWhetherOrNotACloseAsks)
{
    Options chosen;
    chosen.confirm_close = GetParam();
    set_options(chosen);
    EXPECT_FALSE(machine().window_close.in_match);
    ask_before_close(true);
    EXPECT_TRUE(machine().window_close.in_match);
    EXPECT_EQ(machine().window_close.asks, GetParam());
    ask_before_close(false);
    EXPECT_FALSE(machine().window_close.in_match);
    EXPECT_FALSE(machine().window_close.asks);
}

INSTANTIATE_TEST_SUITE_P(OffAndOn, PlayOptionsTest, ::testing::Bool());

}  // namespace
