/*
 * Runs start_up and run_program on the headless machine with data files written to a temporary
 * directory, then checks the printed line, the state left behind and the screen. The fixture boots
 * the machine before each test, and its start helper captures standard output around start_up.
 * File handles left in a GameState stay open after start-up, so close_files has to release them
 * before a state is overwritten and again at tear-down. The last tests compare the random numbers
 * with expected_below and the delay loop with the backend's clock.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "common/data_file.h"
#include "common/system_services.h"
#include "game/match/delay_loop.h"
#include "game/match/program_run.h"
#include "game/match/startup.h"
#include "game/rules/game_state.h"
#include "game/rules/random.h"
#include "tests/rules/game_fixture.h"
#include "platform/input/clock.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// Null handles are skipped and closed ones set to null, so a second call on the same state does
// nothing. Tear-down relies on this, since a test may have closed its files already.
void close_files(GameState& state)
{
    for (std::FILE** file : {&state.level_file, &state.prim_file}) {
        if (*file != nullptr) {
            std::fclose(*file);
            *file = nullptr;
        }
    }
}

HeadlessBackend::Options long_run()
{
    HeadlessBackend::Options options;
    // Leaves room above the 70000 ticks that the seeding test lets pass.
    options.end_tick = 100000;
    return options;
}

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override { boot_machine(backend); }
    void TearDown() override
    {
        close_files(gs);
        close_files(other);
    }
    // Runs start-up and returns what it printed.
    std::string start(GameState& state, bool& started)
    {
        // gtest allows one capture of standard output at a time, so each one is ended here before
        // the next can begin.
        testing::internal::CaptureStdout();
        started = start_up(state);
        return testing::internal::GetCapturedStdout();
    }

    HeadlessBackend backend{long_run()};
    TempDir dir;
    GameState gs;
    GameState other;
};

// Each case goes through start_up and then run_program, and the text memory is compared after both
// with a copy taken beforehand.
TEST_F(StartUpTest, AMissingFileIsNamedAndNothingIsDrawn)
{
    enum class Stand : uint8_t { DIRECTORY = 0, PIPE = 1 };
    struct Case {
        std::vector<std::string> present;
        const char* message;
        const char* stand_in = nullptr;   // a file of this name that is no ordinary file
        // Read only where stand_in is set, so the plain cases leave both out.
        Stand stand = Stand::DIRECTORY;
    };
    // The first file missing in the order level.dat, prim.pic, font.dat gives the message: with
    // level.dat alone present, prim.pic is named although font.dat is missing too.
    const Case cases[] = {
        {{}, "Can't open file level.dat\n"},
        {{"prim.pic", "font.dat"}, "Can't open file level.dat\n"},
        {{"level.dat"}, "Can't open file prim.pic\n"},
        {{"level.dat", "font.dat"}, "Can't open file prim.pic\n"},
        {{"level.dat", "prim.pic"}, "Can't open file font.dat\n"},
        // A directory reads as nothing with an endless length, a pipe blocks the open: both are
        // taken as missing.
        {{"prim.pic", "font.dat"}, "Can't open file level.dat\n", "level.dat", Stand::DIRECTORY},
        {{"prim.pic", "font.dat"}, "Can't open file level.dat\n", "level.dat", Stand::PIPE},
        {{"level.dat", "font.dat"}, "Can't open file prim.pic\n", "prim.pic", Stand::DIRECTORY},
        {{"level.dat", "prim.pic"}, "Can't open file font.dat\n", "font.dat", Stand::DIRECTORY},
        {{"level.dat", "prim.pic"}, "Can't open file font.dat\n", "font.dat", Stand::PIPE},
    };
    for (const Case& c : cases) {
        for (const char* name : {"level.dat", "prim.pic", "font.dat"}) {
            // remove_all also takes away a directory or pipe left by the case before, and a name
            // that is not there is no error.
            std::filesystem::remove_all(dir.path() / name);
        }
        for (const std::string& name : c.present) {
            dir.write(name, {1, 2, 3});
        }
        if (c.stand_in != nullptr) {
            const std::filesystem::path path = dir.path() / c.stand_in;
            if (c.stand == Stand::DIRECTORY) {
                std::filesystem::create_directory(path);
            } else {
                ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            }
        }
        boot_machine(backend);
        // A marked cell makes a cleared screen show up; a blank screen would look the same before
        // and after.
        machine().video.text.put(0, 0, 'C', 0x1F);
        const TextScreen& text = machine().video.text;
        // A copy, because memory() points at the live screen.
        const std::vector<uint8_t> text_before(text.memory(), text.memory() + TextScreen::BYTES);
        // Assigning a new GameState drops the pointers without closing them, so the files have to
        // be closed first.
        close_files(gs);
        gs = GameState{};
        bool started = true;
        EXPECT_EQ(start(gs, started), c.message);
        EXPECT_FALSE(started);
        // Files after the missing one are not opened.
        if (std::string(c.message).find("level.dat") != std::string::npos) {
            EXPECT_EQ(gs.prim_file, nullptr);
        }
        EXPECT_EQ(machine().video.mode, VideoMode::TEXT);
        EXPECT_EQ(std::vector<uint8_t>(text.memory(), text.memory() + TextScreen::BYTES), text_before);
        // The whole program: the same line, kept for a message box, and a failure for its status.
        testing::internal::CaptureStdout();
        const int status = run_program(other);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(status, 1);
        // The kept line has no line end of its own; the printed one has.
        EXPECT_EQ(cannot_open_line() + "\n", c.message);
        EXPECT_EQ(std::vector<uint8_t>(text.memory(), text.memory() + TextScreen::BYTES), text_before);
        other = GameState{};
    }
}

TEST_F(StartUpTest, WithAllThreeFilesTheStateIsFilledAndTheGlyphsLoaded)
{
    std::vector<uint8_t> font(7680);
    for (size_t i = 0; i < font.size(); ++i) {
        // The step of 7 is odd, so the bytes run through all 256 values before repeating (3, 10,
        // 17, ...), and a shifted or cut font would not compare equal.
        font[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    font[10] = 0x1A;   // bytes are raw: no end-of-file or line-end translation
    font[11] = 0x0D;
    font[12] = 0x0A;
    // Each file gets a fill byte of its own, so that the reads at the end tell the two handles
    // apart: 5 from level.dat, 6 from prim.pic.
    dir.write("level.dat", std::vector<uint8_t>(241, 5));
    dir.write("prim.pic", std::vector<uint8_t>(14404, 6));
    dir.write("font.dat", font);
    // Wrong values put in beforehand, so that the checks below show start_up itself setting these
    // fields.
    gs.keys.fill(0x1E);
    gs.well_origin = {0, 0, 0};
    gs.speed_text = {{{'x', 'y'}, {'x', 'y'}}};
    bool started = false;
    EXPECT_EQ(start(gs, started), "");
    EXPECT_TRUE(started);
    EXPECT_EQ(std::vector<uint8_t>(gs.glyph_buffer.begin(), gs.glyph_buffer.end()), font);
    EXPECT_EQ(gs.well_origin, (std::array<int16_t, 3>{2, 58, 9076}));
    EXPECT_EQ(gs.keys, KeyTable{});
    EXPECT_EQ(gs.speed_text[0][1], 0);
    EXPECT_EQ(gs.speed_text[1][1], 0);
    ASSERT_NE(gs.level_file, nullptr);
    ASSERT_NE(gs.prim_file, nullptr);
    EXPECT_EQ(std::fgetc(gs.level_file), 5);
    EXPECT_EQ(std::fgetc(gs.prim_file), 6);
    EXPECT_FALSE(gs.sound_on);
    EXPECT_EQ(machine().video.mode, VideoMode::TEXT);
}

TEST_F(StartUpTest, AShortFontLeavesTheRestOfTheGlyphsAsTheyWere)
{
    // Empty files will do here, as start-up accepts them so long as they open.
    dir.write("level.dat", {});
    dir.write("prim.pic", {});
    dir.write("font.dat", std::vector<uint8_t>(100, 0x42));
    gs.glyph_buffer.fill(0xAA);
    bool started = false;
    EXPECT_EQ(start(gs, started), "");
    EXPECT_TRUE(started);
    // Index 99 is the last byte the file supplies, 100 the first it does not reach, and 7679 the
    // end of the buffer.
    EXPECT_EQ(gs.glyph_buffer[99], 0x42);
    EXPECT_EQ(gs.glyph_buffer[100], 0xAA);
    EXPECT_EQ(gs.glyph_buffer[7679], 0xAA);
}

TEST_F(StartUpTest, TheGeneratorIsSeededFromTheLow16BitsOfTheTickCount)
{
    dir.write("level.dat", {});
    dir.write("prim.pic", {});
    dir.write("font.dat", {});
    // The half tick keeps the clock away from a tick's edge, so that both starts see the same
    // count.
    backend.pass_time_ns(70000 * TICK_NS + TICK_NS / 2);   // past 65535: only the low 16 bits count
    bool started = false;
    start(gs, started);
    start(other, started);
    const uint32_t tick = backend.ticks();
    ASSERT_EQ(tick, 70000u);   // both started within the same tick
    // 70000 is 65536 + 4464, so the seed is 4464.
    uint32_t state = tick & 0xFFFF;
    for (int i = 0; i < 20; ++i) {
        // Drawn once a round and compared with both states, because expected_below moves state on
        // with each call.
        const int expected = expected_below(state, 7);
        EXPECT_EQ(random_below(gs, 7), expected);
        EXPECT_EQ(random_below(other, 7), expected);
    }
}

TEST_F(StartUpTest, RandomBelowScalesTheGeneratorIntoZeroToNMinusOne)
{
    for (const int16_t n : {7, 8, 10, 11, 255}) {
        // Seeded anew for each n, so that the generator and the expected sequence start together.
        seed_random(gs, 12345);
        uint32_t state = 12345;
        std::vector<int> seen(n, 0);
        for (int i = 0; i < 20000; ++i) {
            const int value = random_below(gs, n);
            ASSERT_EQ(value, expected_below(state, n));
            // Asserts, not expects: value is used as an index just below.
            ASSERT_GE(value, 0);
            ASSERT_LT(value, n);
            ++seen[value];
        }
        // Counts the values that were not drawn. With n at 255 each value comes up about 78 times
        // in 20000 draws, so a gap would mean that the scaling misses it.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 0) << n;
    }
}

TEST_F(StartUpTest, DelayLoopLetsItsCountOfBusyIterationsPass)
{
    for (const int16_t count : {500, 5000, 0, -3}) {
        const uint64_t before = backend.elapsed_ns();
        delay_loop(count);
        // The cast is made for positive counts alone; -3 would turn into a huge unsigned number.
        // Zero and negative counts must let no time pass.
        EXPECT_EQ(backend.elapsed_ns() - before, count > 0 ? busy_iterations_ns(static_cast<uint64_t>(count)) : 0) << count;
    }
}

}  // namespace
