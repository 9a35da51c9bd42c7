#include <algorithm>
#include <map>

#include "game/rules/spawn.h"
#include "match_fixture.h"
#include "tools/levelplay/headless_typing.h"

namespace {

constexpr uint16_t BIOS_DOWN = 0x5000, BIOS_ENTER = 0x1C0D, BIOS_ESC = 0x011B;

// A layout with a square on (4, 1), where every shape enters: no first piece finds room.
std::vector<std::string> blocked_entry(int squares)
{
    std::vector<std::string> rows(24, "..........");
    rows[1][4] = '5';
    for (int i = 1; i < squares; ++i) {
        rows[23 - (i - 1) / 9][(i - 1) % 9] = static_cast<char>('1' + i % 9);
    }
    return rows;
}

class WholeMatchTest : public MatchTest {
protected:
    WholeMatchTest() : MatchTest(options()) {}
    static HeadlessBackend::Options options()
    {
        HeadlessBackend::Options o;
        o.first_tick = 1234;
        return o;
    }
    // START GAME from the menu with SIGHT on (unrated), then the ten keys.
    void start_unrated_match()
    {
        backend.bios_key(2, BIOS_DOWN);
        backend.bios_key(3, BIOS_DOWN);
        backend.bios_key(4, BIOS_ENTER);   // SIGHT ON
        backend.bios_key(5, 0x4800);
        backend.bios_key(6, 0x4800);
        backend.bios_key(7, BIOS_ENTER);   // START GAME
        define_match_keys(10);
    }
    // Both players type while a level is being played.
    void type_players_keys(HeadlessBackend& b)
    {
        if (machine().keyboard_line.installed() && ms.level_count > 0 && ms.level_outcome == OUTCOME_NONE) {
            for (SimulatedPlayer& player : players) {
                type_keys(b, player, *gs);
            }
        }
    }
    std::array<SimulatedPlayer, 2> players = {SimulatedPlayer(0, {usage::A, usage::W, usage::D, usage::S}),
                                              SimulatedPlayer(1, {usage::LEFT, usage::UP, usage::RIGHT, usage::DOWN})};
};

TEST_F(WholeMatchTest, PlaysEveryLevelAddsUpTheScoresAndReturnsToTheMenu)
{
    // Two levels lost by the left player at once (57 and 20 squares left), one played out by the
    // simulated players for both sides.
    write_levels({level_record(blocked_entry(57), 5), level_record(blocked_entry(20), 5),
                  level_record({"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                "7.7.7.7.7.", "77.77.77.7", "7777.77777", "777777.777"},
                               3)});
    start_up_game();
    start_unrated_match();
    std::vector<uint8_t> outcomes;
    std::vector<std::array<int32_t, 2>> scores;
    int16_t last_level = -1;
    bool on_end_picture = false;
    uint32_t end_picture_tick = 0;
    backend.observe([&](HeadlessBackend& b) {
        type_players_keys(b);
        // The level index moves on when a level has been counted.
        if (ms.level_index != last_level && ms.level_index > 0 && ms.level_index > last_level) {
            outcomes.push_back(ms.level_outcome);
            scores.push_back(ms.score);
            last_level = ms.level_index;
        }
        if (!on_end_picture && ms.level_index == 3 && !machine().keyboard_line.installed()) {
            on_end_picture = true;
            end_picture_tick = b.ticks();
            b.bios_key(end_picture_tick + 5, BIOS_ENTER);   // the key that ends the wait
            b.bios_key(end_picture_tick + 10, BIOS_ESC);    // then the menu's
        }
    });
    ASSERT_TRUE(run_menu()) << "the match ended the program";

    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0], OUTCOME_LEFT_TOPPED_OUT);
    EXPECT_EQ(scores[0], (std::array<int32_t, 2>{0, 57}));
    EXPECT_EQ(outcomes[1], OUTCOME_LEFT_TOPPED_OUT);
    EXPECT_EQ(scores[1], (std::array<int32_t, 2>{0, 77}));
    EXPECT_LE(outcomes[2], OUTCOME_RIGHT_CLEARED);
    EXPECT_TRUE(scores[2][0] > 0 || scores[2][1] > 77) << "the played level gave points";
    EXPECT_GT(players[0].keys_pressed() + players[1].keys_pressed(), 20u);
    EXPECT_EQ(ms.score, scores[2]);
    EXPECT_TRUE(on_end_picture);
    EXPECT_EQ(machine().video.mode, VideoMode::TEXT);
    EXPECT_FALSE(machine().keyboard_line.installed());
}

// Waits that pass two seconds at once: the only such waits in a match are the level starts' pauses.
TEST_F(WholeMatchTest, WithSoundOffNoEffectPlaysAndEveryLevelStartsAfterTwoSeconds)
{
    write_levels({level_record(blocked_entry(5), 5), level_record(blocked_entry(6), 5), level_record(blocked_entry(7), 5)});
    start_up_game();
    start_unrated_match();
    uint64_t last_ns = 0;
    std::vector<uint64_t> long_waits_ns;
    bool waited = false;
    backend.observe([&](HeadlessBackend& b) {
        if (b.elapsed_ns() - last_ns > 1'000'000'000) {
            long_waits_ns.push_back(b.elapsed_ns() - last_ns);
        }
        last_ns = b.elapsed_ns();
        if (!waited && ms.level_index == 3 && !machine().keyboard_line.installed()) {
            waited = true;
            b.bios_key(b.ticks() + 5, BIOS_ENTER);
            b.bios_key(b.ticks() + 10, BIOS_ESC);
        }
    });
    ASSERT_TRUE(run_menu());
    EXPECT_EQ(long_waits_ns, (std::vector<uint64_t>(3, 2'000'000'000)));
    EXPECT_TRUE(backend.speaker_log().empty());
    EXPECT_EQ(ms.score, (std::array<int32_t, 2>{0, 18}));
}

// With sound on the match is heard: a click on every twelfth line of the opening, the fanfare before
// the first level only, the rising signal and the outcome's tune at each level end, the sweep with
// the end picture; no level waits two seconds, and the speaker is silent at the end.
TEST_F(WholeMatchTest, WithSoundOnTheEffectsComeInTheirOrderAndNoLevelWaits)
{
    write_levels({level_record(blocked_entry(5), 5), level_record(blocked_entry(6), 5)});
    start_up_game();
    backend.bios_key(1, BIOS_DOWN);
    backend.bios_key(1, BIOS_ENTER);   // SOUND ON, then SIGHT ON and START GAME as usual
    backend.bios_key(1, 0x4800);
    start_unrated_match();
    uint64_t last_ns = 0;
    uint64_t longest_wait_ns = 0;
    bool waited = false;
    backend.observe([&](HeadlessBackend& b) {
        longest_wait_ns = std::max(longest_wait_ns, b.elapsed_ns() - last_ns);
        last_ns = b.elapsed_ns();
        if (!waited && ms.level_index == 2 && !machine().keyboard_line.installed()) {
            waited = true;
            b.bios_key(b.ticks() + 5, BIOS_ENTER);
            b.bios_key(b.ticks() + 10, BIOS_ESC);
        }
    });
    ASSERT_TRUE(run_menu());
    EXPECT_LT(longest_wait_ns, 1'000'000'000u);

    // Tones that mark the effects, in the order they began: the click (3000 Hz), the fanfare's D6
    // (1174 Hz, eleven times in it and three times in the topped-out tune), the level-end signal's first
    // tone (500 Hz), the topped-out tune's first (784 Hz) and the sweep's lowest (200 Hz).
    constexpr int32_t TONE_CLOCK = 1193280;
    const std::map<uint16_t, char> marks = {
        {TONE_CLOCK / 3000, 'c'}, {TONE_CLOCK / 1174, 'D'}, {TONE_CLOCK / 500, 'E'},
        {TONE_CLOCK / 784, 'L'},  {TONE_CLOCK / 1 / 200, 'S'},
    };
    // An effect switches the speaker on before it sets its first tone: the tone left from before
    // sounds for no time at all and is not heard.
    std::string heard;
    const std::vector<HeadlessBackend::SpeakerChange>& log = backend.speaker_log();
    for (size_t i = 0; i + 1 < log.size(); ++i) {
        const bool tone_starts = log[i].enabled && (i == 0 || !log[i - 1].enabled || log[i].divisor != log[i - 1].divisor);
        if (tone_starts && log[i + 1].ns > log[i].ns && marks.count(log[i].divisor) != 0) {
            heard += marks.at(log[i].divisor);
        }
    }
    std::string without_d = heard;
    without_d.erase(std::remove(without_d.begin(), without_d.end(), 'D'), without_d.end());
    EXPECT_EQ(without_d, std::string(28, 'c') + "ELELS");
    const size_t first_end = heard.find('E');
    const size_t second_end = heard.find('E', first_end + 1);
    ASSERT_NE(second_end, std::string::npos);
    const auto count_d = [&heard](size_t from, size_t to) {
        return std::count(heard.begin() + static_cast<std::ptrdiff_t>(from), heard.begin() + static_cast<std::ptrdiff_t>(to), 'D');
    };
    EXPECT_EQ(count_d(0, first_end), 11) << "the fanfare before the first level";
    EXPECT_EQ(count_d(first_end, second_end), 3) << "no fanfare before the second level";
    EXPECT_EQ(count_d(second_end, heard.size()), 3);
    ASSERT_FALSE(backend.speaker_log().empty());
    EXPECT_FALSE(backend.speaker_log().back().enabled);
}

TEST_F(WholeMatchTest, TheMenuComesBackWithStartGameHighlightedAfterTheMatch)
{
    write_levels({level_record(blocked_entry(10), 5)});
    start_up_game();
    start_unrated_match();
    take_text_snapshots({});
    bool waited = false;
    backend.observe([&](HeadlessBackend& b) {
        if (!waited && ms.level_index == 1 && !machine().keyboard_line.installed()) {
            waited = true;
            b.bios_key(b.ticks() + 5, BIOS_ENTER);
            b.bios_key(b.ticks() + 20, BIOS_ESC);
            snapshots.clear();
        }
        if (waited && machine().video.mode == VideoMode::TEXT && snapshots.empty()) {
            snapshots[b.ticks()] = machine().video.text;
        }
    });
    ASSERT_TRUE(run_menu());
    ASSERT_EQ(snapshots.size(), 1u);
    const TextScreen& menu = snapshots.begin()->second;
    EXPECT_EQ(text_row(menu, 11, 34, 10), "START GAME");
    EXPECT_EQ(menu.attribute(33, 11), 0x07);
    EXPECT_EQ(menu.attribute(33, 13), 0x30);
    EXPECT_EQ(text_row(menu, 13, 34, 9), "SIGHT ON ");
}

TEST_F(WholeMatchTest, KeysOfTheOpeningAreDiscardedAndTheLeaveKeyEndsTheProgram)
{
    write_levels({level_record({}, 9)});
    start_up_game();
    start_unrated_match();
    // The opening animation runs from about tick 30 to tick 100. The leave-play key does nothing
    // there either, as the README says.
    for (uint32_t tick = 35; tick < 95; tick += 6) {
        tap(tick, usage::D);
        tap(tick + 2, usage::RIGHT);
        tap(tick + 4, usage::Q);
    }
    std::array<int16_t, 2> first_columns = {-1, -1};
    std::array<int16_t, 2> entry_columns = {-1, -1};
    uint32_t level_started = 0;
    backend.observe([&](HeadlessBackend& b) {
        if (level_started == 0 && ms.fall_deadline[0] != 0) {
            level_started = b.ticks();
            for (int p = 0; p < 2; ++p) {
                first_columns[p] = gs->piece_column[p];
                entry_columns[p] = SPAWN_TABLE[gs->shape[p]].column;
            }
            b.key_tap(level_started + 10, usage::Q);
        }
    });
    EXPECT_FALSE(run_menu()) << "the leave-play key ends the program";
    ASSERT_GT(level_started, 95u);
    EXPECT_EQ(first_columns, entry_columns);
    EXPECT_EQ(machine().video.mode, VideoMode::TEXT);
    EXPECT_FALSE(machine().keyboard_line.installed());
    EXPECT_LT(backend.ticks(), level_started + 20);
}

}  // namespace
