#include "game/computer/computer_opponent.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/comforts/saved_keys.h"
#include "game/computer/computer_keys.h"
#include "game/computer/computer_seats.h"
#include "game/match/seats.h"
#include "game/replay/play_options.h"
#include "game/replay/recorder.h"
#include "game/replay/replay.h"
#include "platform/headless/headless_backend.h"
#include "tests/match/match_fixture.h"
#include "tools/levelplay/bomb_watch.h"
#include "tools/levelplay/stack_watch.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t BIOS_DOWN = 0x5000, BIOS_ENTER = 0x1C0D;
constexpr uint32_t SEED = 12345;

// A few squares above the goal line with a gap two wide: one piece or two clear the well.
std::vector<uint8_t> short_level()
{
    std::vector<std::string> rows(24, "..........");
    rows[18] = "1234..5671";
    rows[19] = "12345.6712";
    return level_record(rows, 4);
}

class ComputerMatchTest : public MatchTest {
protected:
    ComputerMatchTest() : MatchTest(options()) {}
    static HeadlessBackend::Options options()
    {
        HeadlessBackend::Options o;
        o.first_tick = 999;
        o.mouse_present = true;   // as in the window, where a recording is made
        return o;
    }
    void sit(ComputerSide side)
    {
        chosen.computer = side;
        set_options(chosen);
        set_seats(computer_seats(chosen));
        computer = std::make_unique<ComputerOpponent>(*gs, chosen, SEED);
        machine().input.set_source_beside(computer.get());
    }
    void TearDown() override
    {
        machine().input.set_source_beside(nullptr);
        set_options(Options{});
        set_seats(two_people());
    }
    // Once the match has shown its end picture, a key leaves it and EXIT ends the program.
    void leave_after_the_match()
    {
        backend.observe([this](HeadlessBackend& b) {
            if (!left_ && ms.level_count > 0 && ms.level_index == ms.level_count && !machine().keyboard_line.installed()) {
                left_ = true;
                end_tick = b.ticks();
                b.bios_key(b.ticks() + 1, BIOS_ENTER);
                b.bios_key(b.ticks() + 3, 0x4800);   // up to EXIT
                b.bios_key(b.ticks() + 5, BIOS_ENTER);
            }
        });
    }
    int keys_typed(int seat) const { return static_cast<int>(computer->seats()[seat].typist.keys_pressed()); }

    Options chosen;
    std::unique_ptr<ComputerOpponent> computer;
    bool left_ = false;
    uint32_t end_tick = 0;
};

TEST_F(ComputerMatchTest, PlaysBothWellsToTheEndPictureWithNoKeyDefined)
{
    write_levels({short_level(), short_level(), short_level()});
    start_up_game();
    sit(ComputerSide::BOTH);
    backend.bios_key(2, BIOS_ENTER);   // START GAME; SIGHT off, and still no rating
    leave_after_the_match();
    ASSERT_TRUE(run_menu());
    EXPECT_EQ(ms.level_index, 3);
    EXPECT_GT(ms.score[0] + ms.score[1], 0);
    EXPECT_GT(keys_typed(0), 0);
    EXPECT_GT(keys_typed(1), 0);
    EXPECT_EQ(gs->keys[0], 0x01);
    EXPECT_FALSE(std::filesystem::exists("ratings.dat"));
    EXPECT_EQ(machine().video.mode, VideoMode::TEXT);
}

// Watching the computer play itself, P stops the game and goes on, and Esc ends the program.
TEST_F(ComputerMatchTest, PlayingItselfPStopsTheGameAndEscLeaves)
{
    write_levels({short_level()});
    start_up_game();
    sit(ComputerSide::BOTH);
    backend.bios_key(2, BIOS_ENTER);
    constexpr uint16_t P = 0x13;
    uint32_t paused_tick = 0;
    std::array<int16_t, 2> rows_paused{};
    bool stood = true;
    backend.observe([&](HeadlessBackend& b) {
        const bool in_play = ms.level_count > 0 && ms.level_outcome == OUTCOME_NONE && gs->piece_row[0] > 2;
        if (paused_tick == 0 && in_play) {
            paused_tick = b.ticks();
            b.key_tap(paused_tick, P);
            b.key_tap(paused_tick + 60, P);
            b.key_tap(paused_tick + 100, usage::ESC);
        }
        if (paused_tick != 0 && b.ticks() == paused_tick + 5) {
            rows_paused = gs->piece_row;
        }
        if (paused_tick != 0 && b.ticks() > paused_tick + 5 && b.ticks() < paused_tick + 60) {
            stood = stood && gs->piece_row == rows_paused && machine().video.palette.get_register(1) == 0;
        }
    });
    EXPECT_FALSE(run_menu());
    ASSERT_NE(paused_tick, 0u);
    EXPECT_TRUE(stood) << "the pieces moved or the dark blue stayed while paused";
    EXPECT_EQ(backend.ticks(), paused_tick + 100);
    EXPECT_EQ(machine().video.mode, VideoMode::TEXT);
    EXPECT_EQ(ms.level_index, 0);
}

TEST_F(ComputerMatchTest, PlaysItsWellAgainstAPersonWhoPressesNothing)
{
    write_levels({short_level()});
    start_up_game();
    sit(ComputerSide::RIGHT);
    backend.bios_key(2, BIOS_ENTER);
    uint32_t tick = 10;
    for (const uint16_t key : {usage::Q, usage::A, usage::W, usage::D, usage::S, usage::P}) {
        tap(tick, key);
        tick += 2;
    }
    leave_after_the_match();
    ASSERT_TRUE(run_menu());
    EXPECT_EQ(ms.level_index, 1);
    // The person's pieces only fell; the computer cleared its well and scored for the person's
    // squares.
    EXPECT_EQ(ms.level_outcome, OUTCOME_RIGHT_CLEARED);
    EXPECT_GT(ms.score[1], 0);
    EXPECT_EQ(ms.score[0], 0);
    EXPECT_GT(keys_typed(0), 0);
    EXPECT_EQ(machine().video.mode, VideoMode::TEXT);
}

// remember_keys beside the computer: the person's keys are kept, and the next start against the
// computer takes them back without asking. The other well's keys of a table two people kept stay
// for them, but for one that is now the person's.
TEST_F(ComputerMatchTest, RememberKeysKeepsThePersonsKeysAndTheNextStartTakesThemBack)
{
    write_levels({short_level()});
    start_up_game();
    play_directory.write(KEYS_FILE, {MATCH_SCAN_CODES.begin(), MATCH_SCAN_CODES.end()});
    chosen.remember_keys = true;
    sit(ComputerSide::RIGHT);
    // DEFINE KEYS: leave play on Up, which the two people had for the right well's ROTATE.
    for (uint32_t tick : {2, 3, 4}) {
        backend.bios_key(tick, BIOS_DOWN);
    }
    backend.bios_key(5, BIOS_ENTER);
    uint32_t tick = 10;
    for (const uint16_t key : {usage::UP, usage::A, usage::W, usage::D, usage::S, usage::P}) {
        tap(tick, key);
        tick += 2;
    }
    backend.bios_key(tick + 4, BIOS_DOWN);
    backend.bios_key(tick + 6, BIOS_ENTER);
    ASSERT_TRUE(run_menu());
    const uint8_t up = 0x48, a = 0x1E, w = 0x11, d = 0x20, s = 0x1F, p = 0x19;
    const uint8_t left = 0x4B, right = 0x4D, down = 0x50;
    const std::vector<uint8_t> kept = {up, a, w, d, s, left, computer_code(1, PlayerKey::ROTATE), right, down, p};
    std::ifstream file(play_directory.path() / KEYS_FILE, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}), kept);

    GameState next;
    seats().keys_at_start(next);
    const KeyTable computers = {up, a, w, d, s, computer_code(1, PlayerKey::LEFT), computer_code(1, PlayerKey::ROTATE),
                                computer_code(1, PlayerKey::RIGHT), computer_code(1, PlayerKey::DOWN), p};
    EXPECT_EQ(next.keys, computers);
    // A file whose person's rows are no keys of his, each once, is passed over: the keys are
    // defined as always.
    std::vector<std::vector<uint8_t>> bad(4, kept);
    bad[0].push_back(0x20);   // eleven bytes
    bad[1][4] = bad[1][0];    // a key twice
    bad[2][9] = 0;            // no key
    bad[3][1] = computer_code(0, PlayerKey::LEFT);
    for (const std::vector<uint8_t>& bytes : bad) {
        play_directory.write(KEYS_FILE, bytes);
        GameState passed_over;
        seats().keys_at_start(passed_over);
        EXPECT_EQ(passed_over.keys, KeyTable{});
    }
    play_directory.write(KEYS_FILE, kept);
    // Two people define all their keys again, without a word.
    GameState two;
    set_seats(two_people());
    ::testing::internal::CaptureStderr();
    seats().keys_at_start(two);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(two.keys, KeyTable{});
}

}  // namespace

namespace {

// A match the computer played against itself, recorded as the window records one: the recording
// keeps the computer's keys and its sitting, and replays to the same level ends with no computer
// of its own; replayed as two people's it differs.
TEST_F(ComputerMatchTest, ARecordedMatchReplaysWithTheComputersKeysAndSitting)
{
    write_levels({short_level(), short_level(), short_level()});
    const std::string file = (play_directory.path() / "computer.pfr").string();
    chosen.strength = 2;
    sit(ComputerSide::BOTH);
    auto recorder = std::make_unique<Recorder>(file, play_options_of(::options()));
    start_up_game();
    backend.bios_key(2, BIOS_ENTER);
    leave_after_the_match();
    ASSERT_TRUE(run_menu());
    recorder->finish(0);
    recorder.reset();
    TearDown();

    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto read = read_recording(bytes);
    ASSERT_TRUE(std::holds_alternative<Recording>(read)) << std::get<std::string>(read);
    const Recording& recording = std::get<Recording>(read);
    const auto computer_key = [](const InputEvent& e) { return e.kind == InputKind::KEY_DOWN && e.a >= 0x1F8; };
    EXPECT_GT(std::count_if(recording.events.begin(), recording.events.end(), computer_key), 10);

    std::string line;
    EXPECT_EQ(verify_replay(recording, headless_check_machine, line), ReplayCheck::DIFFERS) << "as two people's: " << line;
    Options played;
    apply_play_options(recording.play_options, played);
    EXPECT_EQ(played.computer, ComputerSide::BOTH);
    EXPECT_EQ(played.strength, 2);
    sit_at_wells(played);
    EXPECT_EQ(verify_replay(recording, headless_check_machine, line), 0) << line;
}

}  // namespace

namespace {

// A whole match of the bundled levels with the computer at both wells at the middle strength, as
// --computer both plays it, from a table of start times (the game seeds its numbers from the clock)
// and of the computer's seeds.
class ComputerBothMatchTest : public MatchTest, public testing::WithParamInterface<uint32_t> {
protected:
    ComputerBothMatchTest() : MatchTest(options()) {}
    static HeadlessBackend::Options options()
    {
        HeadlessBackend::Options o;
        o.first_tick = 1000 + 977 * GetParam();
        return o;
    }
    void TearDown() override
    {
        machine().input.set_source_beside(nullptr);
        set_options(Options{});
        set_seats(two_people());
    }
};

TEST_P(ComputerBothMatchTest, MostLevelsAreWonByAClearedWellAndNoWellHoldsATower)
{
    std::ifstream in(fs::path(PAIRFALL_DATA_DIR) / "level.dat", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size() % LEVEL_RECORD_SIZE, 0u);
    const int levels = static_cast<int>(bytes.size() / LEVEL_RECORD_SIZE);
    ASSERT_GT(levels, 0);
    write_levels({bytes});
    Options chosen;
    chosen.computer = ComputerSide::BOTH;
    chosen.strength = 3;
    set_options(chosen);
    set_seats(computer_seats(chosen));
    ComputerOpponent computer(*gs, chosen, GetParam());
    machine().input.set_source_beside(&computer);
    start_up_game();
    backend.bios_key(2, BIOS_ENTER);

    std::vector<uint8_t> outcomes(static_cast<size_t>(levels), OUTCOME_NONE);
    std::array<StackWatch, 2> watches{};
    BombWatch bombs;
    int watched_level = -1;
    int ceiling_towers = 0;
    uint8_t last_outcome = OUTCOME_NONE;   // at the poll before
    bool left = false;
    backend.observe([&](HeadlessBackend& b) {
        if (ms.level_count == 0 || ms.level_index >= levels) {
            if (!left && ms.level_count > 0 && !machine().keyboard_line.installed()) {
                left = true;
                b.bios_key(b.ticks() + 1, BIOS_ENTER);
                b.bios_key(b.ticks() + 3, 0x4800);
                b.bios_key(b.ticks() + 5, BIOS_ENTER);
            }
            return;
        }
        if (ms.level_index != watched_level) {
            watched_level = ms.level_index;
            watches = {StackWatch{}, StackWatch{}};
            watches[1].player = 1;
            bombs = BombWatch{};
        }
        // The outcome stands from the level's end until the next level starts.
        const bool ended = last_outcome == OUTCOME_NONE && ms.level_outcome != OUTCOME_NONE;
        last_outcome = ms.level_outcome;
        if (ended) {
            outcomes[static_cast<size_t>(ms.level_index)] = ms.level_outcome;
        }
        if (ms.level_outcome == OUTCOME_NONE && machine().keyboard_line.installed()) {
            watch_bombs(bombs, *gs);
            // Horns wall a well in up to the ceiling, and what lands on the walls is no tower.
            const bool walled = bombs.kind_fires[BONUS_HORNS - BONUS_FIRST] > 0;
            for (const ComputerOpponent::Seat& seat : computer.seats()) {
                StackWatch& watch = watches[static_cast<size_t>(seat.player)];
                watch_stack(watch, *gs, seat.typist.pieces());
                ceiling_towers += walled ? 0 : watch.ceiling_towers;
                watch.ceiling_towers = 0;
            }
        }
    });
    ASSERT_TRUE(run_menu());
    const int cleared = static_cast<int>(std::count_if(outcomes.begin(), outcomes.end(), [](uint8_t outcome) {
        return outcome == OUTCOME_LEFT_CLEARED || outcome == OUTCOME_RIGHT_CLEARED;
    }));
    EXPECT_GT(2 * cleared, levels) << cleared << " of " << levels << " levels won by a cleared well";
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), OUTCOME_NONE), 0);
    EXPECT_EQ(ceiling_towers, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ComputerBothMatchTest, testing::Values(1u, 2u, 3u, 4u));

}  // namespace
