#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "common/level_record.h"
#include "e2e_harness.h"
#include "game/rules/game_state.h"
#include "game/rules/level_loader.h"
#include "platform/headless/headless_backend.h"

namespace {

namespace fs = std::filesystem;

constexpr int WINDOW_WIDTH = 1280;
constexpr int WINDOW_HEIGHT = 960;   // 4:3, so the picture fills the window
constexpr uint32_t LIGHT_GREY = 0xAAAAAA;
constexpr uint32_t GREEN = 0x00AA00;

std::vector<uint8_t> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A directory of the case's own: other runs of the suite may be going on at the same time.
fs::path fresh_directory()
{
    std::string pattern = (fs::path(::testing::TempDir()) / "leveledit-XXXXXX").string();
    return mkdtemp(pattern.data());
}

// Where a picture pixel lands in the window: through its centre.
int window_x(int x) { return (2 * x + 1) * WINDOW_WIDTH / (2 * 640); }
int window_y(int y) { return (2 * y + 1) * WINDOW_HEIGHT / (2 * 350); }

// The editor in a play directory of its own with the bundled font.dat and level.dat.
class LeveleditTest : public ::testing::Test {
protected:
    void start(const std::vector<std::string>& arguments)
    {
        ASSERT_TRUE(display.running()) << "Xvfb did not start";
        play = fresh_directory();
        for (const char* file : {"font.dat", "level.dat"}) {
            fs::copy_file(fs::path(PAIRFALL_DATA_DIR) / file, play / file);
        }
        original = read_file(play / "level.dat");
        editor = std::make_unique<e2e::Program>(display, LEVELEDIT_BINARY, arguments, play.string());
        window = e2e::find_window(display, "leveledit");
        ASSERT_FALSE(window.empty()) << "no leveledit window";
        ASSERT_TRUE(e2e::resize_window(display, window, WINDOW_WIDTH, WINDOW_HEIGHT));
        ASSERT_TRUE(e2e::focus_window(display, window));
    }
    // One key at a time, each after the editor has had time to take the one before: it empties
    // the keyboard buffer before every wait, as it did on the PC.
    void press(const std::vector<std::string>& keys)
    {
        for (const std::string& key : keys) {
            ASSERT_TRUE(e2e::press_keys(display, {key}));
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
    }
    // Waits until the picture pixel has the colour.
    bool shows(int x, int y, uint32_t xrgb)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            Picture picture;
            if (e2e::capture_window(display, window, (play / "capture.png").string(), picture) &&
                picture.width == WINDOW_WIDTH && picture.height == WINDOW_HEIGHT &&
                e2e::pixel(picture, window_x(x), window_y(y)) == xrgb) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    bool editing_screen() { return shows(230, 100, LIGHT_GREY); }      // the band under the palette
    // How many window pixels of the picture's region have the colour now.
    int count_in(int x, int y, int width, int height, uint32_t xrgb)
    {
        Picture picture;
        if (!e2e::capture_window(display, window, (play / "capture.png").string(), picture)) {
            return -1;
        }
        const e2e::Region region{window_x(x), window_y(y), window_x(x + width) - window_x(x), window_y(y + height) - window_y(y)};
        return e2e::count_colour(picture, region, xrgb);
    }
    // The keyboard mode's help lines, in light grey at x 400 from y 168 down.
    int help_pixels() { return count_in(400, 168, 176, 112, LIGHT_GREY); }
    bool speed_dialog() { return shows(8 * 60 + 4, 14 * 20 + 7, GREEN); }
    void click(int x, int y, int button)
    {
        ASSERT_TRUE(e2e::click(display, window, window_x(x), window_y(y), button));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    void expect_ends()
    {
        int status = -1;
        ASSERT_TRUE(editor->wait_end(10000, status));
        EXPECT_EQ(status, 0);
    }

    void TearDown() override
    {
        editor.reset();
        if (!play.empty()) {
            fs::remove_all(play);
        }
    }

    e2e::VirtualDisplay display;
    fs::path play;
    std::vector<uint8_t> original;
    std::unique_ptr<e2e::Program> editor;
    std::string window;
};

// The game reads the saved level as any other: the wells get the cells, the players the speed.
void expect_game_loads(const fs::path& file, const std::vector<std::pair<int, uint8_t>>& cells, uint8_t fall_ticks)
{
    HeadlessBackend backend;
    boot_machine(backend);
    auto gs = std::make_unique<GameState>();
    gs->well_origin = WELL_ORIGINS;
    gs->level_file = std::fopen(file.c_str(), "rb");
    ASSERT_NE(gs->level_file, nullptr);
    load_level(*gs, 0);
    std::fclose(gs->level_file);
    EXPECT_EQ(gs->fall_ticks[0], fall_ticks);
    EXPECT_EQ(gs->fall_ticks[1], fall_ticks);
    for (const auto& [offset, value] : cells) {
        const int row = well_row_of_record_row(offset / LEVEL_COLUMNS);
        EXPECT_EQ(gs->wells.at(0, offset % LEVEL_COLUMNS, row), value) << offset;
        EXPECT_EQ(gs->wells.at(1, offset % LEVEL_COLUMNS, row), value) << offset;
    }
}

TEST_F(LeveleditTest, WithTheMouseAPaletteSquareGoesIntoThreeCellsAndIsSaved)
{
    start({});
    press({"Return", "Return"});   // EDIT LEVEL, level 1
    ASSERT_TRUE(editing_screen());
    EXPECT_EQ(help_pixels(), 0) << "the keyboard help shows in mouse mode";
    constexpr uint8_t COLOUR = 13;
    click(215, 3 + 14 * COLOUR + 6, 1);
    // Well cells (0, 23), (4, 10) and (9, 0): record bytes 0, 134 and 239.
    click(16 + 8, 3 + 14 * 23 + 6, 1);
    click(16 + 16 * 4 + 8, 3 + 14 * 10 + 6, 1);
    click(16 + 16 * 9 + 8, 3 + 6, 1);
    click(400, 100, 3);
    ASSERT_TRUE(speed_dialog());
    press({"Right", "Right", "Right", "Right", "Return", "y"});   // speed 5
    press({"Escape", "Return"});   // EXIT WITH SAVE
    expect_ends();

    std::vector<uint8_t> expected = original;
    for (int offset : {0, 134, 239}) {
        ASSERT_NE(expected[offset], COLOUR) << "the bundled level already has the colour there";
        expected[offset] = COLOUR;
    }
    expected[LEVEL_FALL_TICKS_OFFSET] = 5;
    EXPECT_EQ(read_file(play / "level.dat"), expected);
    expect_game_loads(play / "level.dat", {{0, COLOUR}, {134, COLOUR}, {239, COLOUR}}, 5);
}

// As on a PC without a mouse driver: the squares are placed with the keyboard.
TEST_F(LeveleditTest, WithoutAMouseTheKeyboardPlacesTheSquares)
{
    start({"--no-mouse"});
    press({"Down", "Down", "Down", "Down", "Down", "Return", "Return"});   // round to EDIT LEVEL, level 1
    ASSERT_TRUE(editing_screen());
    EXPECT_GT(help_pixels(), 200) << "the keyboard help is not shown";
    press({"plus", "plus", "plus", "Return", "Right", "Down", "Return", "Escape"});   // colour 3 at (0, 0), (1, 1)
    ASSERT_TRUE(speed_dialog());
    press({"Return", "Y"});   // speed 1
    press({"Up", "Up", "Return"});   // EXIT WITH SAVE
    expect_ends();

    std::vector<uint8_t> expected = original;
    expected[230] = 3;
    expected[221] = 3;
    expected[LEVEL_FALL_TICKS_OFFSET] = 9;
    EXPECT_EQ(read_file(play / "level.dat"), expected);
    expect_game_loads(play / "level.dat", {{230, 3}, {221, 3}}, 9);
}

TEST_F(LeveleditTest, ExitWithoutSaveLeavesTheFileAsItWas)
{
    start({});
    press({"Down", "Down", "Return", "Return"});   // delete level 1
    press({"Down", "Down", "Return"});             // EXIT WITHOUT SAVE
    expect_ends();
    EXPECT_EQ(read_file(play / "level.dat"), original);
}

TEST(Leveledit, WithoutFontDatItSaysSoAndEndsWithStatusOneBeforeAnythingStarts)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = fresh_directory();
    // The disk sound driver makes its file when the sound device opens: it must not, since the
    // program ends before anything starts.
    const fs::path audio = play.string() + ".audio";
    fs::remove(audio);
    const e2e::ToolResult result =
        e2e::run_program(display, LEVELEDIT_BINARY, play.string(), 20000, e2e::recording_audio_to(audio.string()));
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "Can't open file font.dat\n");
    EXPECT_EQ(result.errors, "");
    EXPECT_FALSE(fs::exists(audio)) << "the sound device was opened";
    EXPECT_TRUE(fs::is_empty(play));
    fs::remove_all(play);
}

}  // namespace
