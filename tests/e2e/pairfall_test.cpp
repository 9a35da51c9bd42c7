#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "e2e_harness.h"
#include "game/background.h"
#include "game/pictures.h"
#include "platform/frame.h"
#include "platform/headless/headless_backend.h"

namespace {

namespace fs = std::filesystem;
using e2e::Region;

constexpr int WINDOW_WIDTH = 1280;
constexpr int WINDOW_HEIGHT = 960;   // 4:3, so the picture fills the window

// A play directory of its own holding the bundled data files.
fs::path make_play_directory(const std::string& name, bool with_levels)
{
    const fs::path directory = fs::path(::testing::TempDir()) / name;
    fs::remove_all(directory);
    fs::create_directories(directory);
    for (const char* file : {"font.dat", "prim.pic", "fone.dat", "level.dat"}) {
        if (with_levels || std::string(file) != "level.dat") {
            fs::copy_file(fs::path(PAIRFALL_DATA_DIR) / file, directory / file);
        }
    }
    return directory;
}

// The background with the panels on it, as the headless machine draws them from the same files.
std::vector<uint32_t> reference_furniture()
{
    HeadlessBackend backend;
    boot_machine(backend);
    load_background((fs::path(PAIRFALL_DATA_DIR) / "fone.dat").c_str());
    std::FILE* prim = std::fopen((fs::path(PAIRFALL_DATA_DIR) / "prim.pic").c_str(), "rb");
    std::vector<uint8_t> buffer(PICTURE_BUFFER_SIZE);
    for (PrimRegion region : {PrimRegion::CENTRE_PICTURE, PrimRegion::LEVEL_PANEL, PrimRegion::SCORE_PANEL}) {
        blit_picture(prim, buffer.data(), prim_region(region));
    }
    std::fclose(prim);
    std::vector<uint32_t> frame(FRAME_WIDTH * FRAME_HEIGHT);
    render_frame(machine(), backend.elapsed_ns(), frame.data());
    return frame;
}

// Where the level puts its own things over the furniture: wells with their frames and names,
// level number, bomb reserves, next piece, speeds, scores.
bool drawn_by_the_level(int x, int y)
{
    const Region level_parts[] = {{0, 0, 192, 350},   {448, 0, 192, 350}, {352, 13, 32, 16}, {208, 56, 224, 14},
                                  {288, 113, 64, 28}, {272, 174, 8, 14},  {368, 174, 8, 14}, {200, 225, 240, 16}};
    for (const Region& r : level_parts) {
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) {
            return true;
        }
    }
    return false;
}

// Scaling blends a pixel with its neighbours only where they differ.
bool uniform_around(const std::vector<uint32_t>& frame, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (frame[(y + dy) * FRAME_WIDTH + x + dx] != frame[y * FRAME_WIDTH + x]) {
                return false;
            }
        }
    }
    return true;
}

TEST(Pairfall, ShowsTheFirstLevelsPlayScreenAndEndsOnEsc)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_play", true);
    e2e::Program game(display, PAIRFALL_BINARY, {}, play.string());
    const std::string window = e2e::find_window(display, "pairfall");
    ASSERT_FALSE(window.empty()) << "no pairfall window";
    ASSERT_TRUE(e2e::resize_window(display, window, WINDOW_WIDTH, WINDOW_HEIGHT));

    // The furniture is on the screen once the picture fills the resized window.
    const std::vector<uint32_t> reference = reference_furniture();
    int compared = 0;
    int equal = 0;
    for (int attempt = 0; attempt < 100 && (compared == 0 || equal < compared); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Picture picture;
        if (!e2e::capture_window(display, window, (play / "capture.png").string(), picture) ||
            picture.width != WINDOW_WIDTH || picture.height != WINDOW_HEIGHT) {
            continue;
        }
        compared = 0;
        equal = 0;
        for (int y = 4; y < FRAME_HEIGHT - 4; y += 3) {
            for (int x = 4; x < FRAME_WIDTH - 4; x += 3) {
                if (drawn_by_the_level(x, y) || !uniform_around(reference, x, y)) {
                    continue;
                }
                // Through the centre of the picture pixel into the scaled window.
                const int window_x = (2 * x + 1) * WINDOW_WIDTH / (2 * FRAME_WIDTH);
                const int window_y = (2 * y + 1) * WINDOW_HEIGHT / (2 * FRAME_HEIGHT);
                ++compared;
                equal += e2e::pixel(picture, window_x, window_y) == (reference[y * FRAME_WIDTH + x] & 0xFFFFFF);
            }
        }
    }
    EXPECT_GT(compared, 1000);
    EXPECT_EQ(equal, compared);

    ASSERT_TRUE(e2e::focus_window(display, window));
    ASSERT_TRUE(e2e::press_keys(display, {"Escape"}));
    int status = -1;
    ASSERT_TRUE(game.wait_end(10000, status));
    EXPECT_EQ(status, 0);
}

TEST(Pairfall, WithoutALevelFileSaysSoAndEndsWithStatusZero)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_no_levels", false);
    const e2e::ToolResult result = e2e::run_program(display, PAIRFALL_BINARY, play.string());
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "Can't open file level.dat\n");
}

// Without a display nobody could see the game: it says why in one line and fails, rather than
// run on unseen. A video driver that shows nothing is the user's own choice only.
TEST(Pairfall, WithoutAUsableDisplaySaysWhyInOneLineAndFails)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_no_display", true);
    struct DisplayCase {
        const char* display;
        const char* errors;
    };
    const DisplayCase cases[] = {
        {"", "pairfall: cannot open a window: DISPLAY is not set\n"},
        {":987", "pairfall: cannot open a window: no display answers at DISPLAY=:987\n"},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.display);
        const e2e::ToolResult result =
            e2e::run_program(display, PAIRFALL_BINARY, play.string(), 20000, {{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", ""}});
        ASSERT_TRUE(result.ended);
        EXPECT_NE(result.status, 0);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(result.output, "");
    }
    // Chosen by the user, the offscreen driver is taken: the game starts and waits for its keys.
    const e2e::ToolResult chosen = e2e::run_program(display, PAIRFALL_BINARY, play.string(), 1500,
                                                    {{"DISPLAY", ""}, {"SDL_VIDEODRIVER", "offscreen"}});
    EXPECT_FALSE(chosen.ended) << chosen.errors;
}

TEST(Pairfall, WithoutASoundDevicePlaysSilentlyAndSaysSoInOneLine)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_no_sound", false);
    // SDL picks its sound driver itself; on a machine without a sound device ALSA has its say.
    const e2e::ToolResult result = e2e::run_program(display, PAIRFALL_BINARY, play.string(), 20000, {{"SDL_AUDIODRIVER", ""}});
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "Can't open file level.dat\n");
    if (!result.errors.empty()) {
        EXPECT_EQ(result.errors.rfind("pairfall: playing without sound: ", 0), 0u) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    }
}

// On a 1920 x 1050 desktop (a 1080-line screen less a panel) two times 640 x 480 fits with room
// for the window's frame.
TEST(Pairfall, OpensAtTheLargestWholeMultipleThatFitsTheScreen)
{
    e2e::VirtualDisplay display(1920, 1050);
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_first_size", true);
    e2e::Program game(display, PAIRFALL_BINARY, {}, play.string());
    const std::string window = e2e::find_window(display, "pairfall");
    ASSERT_FALSE(window.empty()) << "no pairfall window";
    const e2e::ToolResult geometry = e2e::run_tool(display, {"xdotool", "getwindowgeometry", window});
    EXPECT_NE(geometry.output.find("Geometry: 1280x960"), std::string::npos) << geometry.output;
}

}  // namespace
