#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "e2e_harness.h"
#include "play_screens.h"
#include "game/computer/computer_seats.h"
#include "game/match/main_menu.h"
#include "game/match/match_state.h"
#include "game/match/startup.h"
#include "game/rules/background.h"
#include "game/rules/game_state.h"
#include "game/rules/pictures.h"
#include "platform/video/frame.h"
#include "platform/headless/headless_backend.h"

namespace {

namespace fs = std::filesystem;
using e2e::Region;
using e2e::blinking_mark;
using e2e::blinking_triangle;
using e2e::compare_with_reference;
using e2e::headless_text_screen;
using e2e::file_contents;
using e2e::outside_end_picture;
using e2e::rating_entry;
using e2e::reference_furniture_with;
using e2e::wait_for_file;
using e2e::wait_for_first_pieces;
using e2e::win_by_a_drop_and_pass_the_end_picture;
using e2e::window_shows;
using e2e::write_one_empty_level;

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

// The window of a game started in the play directory, sized and focused; "" when none came.
std::string ready_window(const e2e::VirtualDisplay& display)
{
    const std::string window = e2e::find_window(display, "pairfall");
    if (window.empty() || !e2e::resize_window(display, window, WINDOW_WIDTH, WINDOW_HEIGHT) ||
        !e2e::focus_window(display, window)) {
        return "";
    }
    return window;
}

constexpr uint16_t KEY_Q = 0x14, KEY_A = 0x04, KEY_W = 0x1A, KEY_D = 0x07, KEY_S = 0x16;
constexpr uint16_t KEY_ENTER = 0x28, KEY_DOWN = 0x51, KEY_UP = 0x52, KEY_P = 0x13;
constexpr uint16_t KEY_LEFT_CTRL = 0xE0, KEY_LEFT_SHIFT = 0xE1, KEY_LEFT_ALT = 0xE2, KEY_RIGHT_SHIFT = 0xE5;

TEST(Pairfall, AMatchFromTheMenuIsWonByADropAndTheLeaveKeyEndsTheProgram)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_match", true);
    write_one_empty_level(play);
    // What the speaker plays goes into a file: with SOUND OFF, nothing.
    const std::string audio = (play / "sound.raw").string();
    e2e::Program game(display, PAIRFALL_BINARY, {}, play.string(), e2e::recording_audio_to(audio));
    const std::string window = ready_window(display);
    ASSERT_FALSE(window.empty()) << "no pairfall window";

    EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {}))) << "the menu";
    // SOUND on and off again, SIGHT on: an unrated match.
    ASSERT_TRUE(e2e::press_keys(display, {"Down", "Return"}));
    EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {KEY_DOWN, KEY_ENTER})))
        << "SOUND ON";
    ASSERT_TRUE(e2e::press_keys(display, {"Return", "Down", "Return", "Up", "Up", "Return"}));
    // The key definition screen; the second "a" is refused and the fifth row still waits.
    ASSERT_TRUE(e2e::press_keys(display, {"q", "a", "w", "a", "d", "s"}));
    const std::vector<uint16_t> to_definition = {KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER,
                                                 KEY_UP,   KEY_UP,    KEY_ENTER, KEY_Q,    KEY_A,
                                                 KEY_W,    KEY_A,     KEY_D,     KEY_S};
    EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, to_definition), blinking_mark))
        << "the key definition screen after a refused key";
    ASSERT_TRUE(e2e::press_keys(display, {"Left", "Up", "Right", "Down", "p"}));

    // The opening, the level's start, then the left player drops his first piece and wins.
    EXPECT_TRUE(window_shows(display, window, play, reference_furniture(), drawn_by_the_level)) << "the play screen";
    ASSERT_TRUE(win_by_a_drop_and_pass_the_end_picture(display, window, play));
    // Back in the menu with START GAME highlighted and SIGHT still on.
    EXPECT_TRUE(window_shows(display, window, play,
                             headless_text_screen(play, {KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_UP, KEY_UP})))
        << "the menu after the match";

    // A second match needs no key definition; the leave-play key ends the program.
    ASSERT_TRUE(e2e::press_keys(display, {"Return"}));
    ASSERT_TRUE(wait_for_first_pieces(display, window, play));
    ASSERT_TRUE(e2e::press_keys(display, {"q"}));
    int status = -1;
    ASSERT_TRUE(game.wait_end(10000, status));
    EXPECT_EQ(status, 0);
    const std::vector<float> samples = e2e::read_audio(audio);
    ASSERT_FALSE(samples.empty()) << "the sound device played nothing at all";
    EXPECT_TRUE(e2e::is_silent(samples)) << "two matches with SOUND OFF";
}

// A server that shares no memory with the program, as a remote one: the first picture and every
// later change still reach the window, the whole ones through SDL's surface and the small ones copied
// through the connection.
TEST(Pairfall, TheWindowShowsEveryChangeOnAServerWithoutSharedMemory)
{
    e2e::VirtualDisplay display(1920, 1080, e2e::VirtualDisplay::SharedMemory::REFUSED);
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_no_shared_memory", true);
    e2e::Program game(display, PAIRFALL_BINARY, {}, play.string());
    const std::string window = ready_window(display);
    ASSERT_FALSE(window.empty()) << "no pairfall window";
    EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {}))) << "the menu";
    ASSERT_TRUE(e2e::press_keys(display, {"Down"}));
    EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {KEY_DOWN}))) << "SOUND highlighted";
    ASSERT_TRUE(e2e::press_keys(display, {"Return"}));
    EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {KEY_DOWN, KEY_ENTER}))) << "SOUND ON";
}

// SIGHT off: both players add themselves to the rating list (the left one typing his name on the
// Russian layout), confirm the pair, play, see the ratings move and the list, and the list prints.
TEST(Pairfall, ARatedMatchAddsBothPlayersStoresTheirNewRatingsAndPrintsTheList)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_rated", true);
    write_one_empty_level(play);
    const std::time_t now = std::time(nullptr);
    const std::tm today = *std::localtime(&now);
    const int year = today.tm_year + 1900;
    const std::string ivan = "\x88\xA2\xA0\xAD";   // Иван in code page 866

    e2e::Program game(display, PAIRFALL_BINARY, {}, play.string());
    const std::string window = ready_window(display);
    ASSERT_FALSE(window.empty()) << "no pairfall window";
    EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {}))) << "the menu";

    // START GAME: the left player's list, empty; F1 and "Иван" as a Russian user types it.
    ASSERT_TRUE(e2e::press_keys(display, {"Return"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(e2e::run_tool(display, {"setxkbmap", "ru"}).status, 0);
    ASSERT_TRUE(e2e::press_keys(display, {"F1", "shift+56", "40", "41", "29", "Return"}));
    ASSERT_TRUE(wait_for_file(play / "ratings.dat", rating_entry(ivan, year))) << "the left player added";
    ASSERT_EQ(e2e::run_tool(display, {"setxkbmap", "us"}).status, 0);
    // The right player's list: F1 and a Latin name; then "Correctly ?" answered with y.
    ASSERT_TRUE(e2e::press_keys(display, {"F1", "P", "E", "T", "R", "Return"}));
    ASSERT_TRUE(wait_for_file(play / "ratings.dat", rating_entry(ivan, year) + rating_entry("PETR", year)))
        << "the right player added after him";
    ASSERT_TRUE(e2e::press_keys(display, {"y"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(e2e::press_keys(display, {"q", "a", "w", "d", "s", "Left", "Up", "Right", "Down", "p"}));

    // The left player drops his first piece and clears his well: 12 points to 0 for the four
    // squares of the right player's piece. With ratings equal, t = -12 / 10 - 10 = -11.
    ASSERT_TRUE(win_by_a_drop_and_pass_the_end_picture(display, window, play));
    EXPECT_TRUE(wait_for_file(play / "ratings.dat", rating_entry(ivan, year + 11) + rating_entry("PETR", year - 11)))
        << "the new ratings stored";
    // The list after the counters and two seconds; Esc leaves it for the menu.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(e2e::press_keys(display, {"Escape"}));
    EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {}))) << "the menu again";

    // Another START GAME shows the left player's list: F2 prints it, Esc goes back to the menu.
    ASSERT_TRUE(e2e::press_keys(display, {"Return"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(e2e::press_keys(display, {"F2"}));
    const std::string date =
        std::to_string(today.tm_mday) + "." + std::to_string(today.tm_mon + 1) + "." + std::to_string(year);
    const std::string printed = std::string(32, ' ') + "PAIRFALL\n\n\n" + std::string(31, ' ') +
                                "RATING-LIST\n\n\n\n\n" + "      " + date + "\n\n\n" + "         1.Иван          - " +
                                std::to_string(year + 11) + "\n\n" + "         2.PETR          - " +
                                std::to_string(year - 11) + "\n\n";
    EXPECT_TRUE(wait_for_file(play / "printer.txt", printed)) << file_contents(play / "printer.txt");
    ASSERT_TRUE(e2e::press_keys(display, {"Escape"}));
    EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {}))) << "the menu after Esc";
    ASSERT_TRUE(e2e::press_keys(display, {"Escape"}));
    int status = -1;
    ASSERT_TRUE(game.wait_end(10000, status));
    EXPECT_EQ(status, 0);
}

// A file the game needs is missing: it says which in its one line and fails. Started from a
// terminal that is all; started from a desktop entry, where nobody reads standard output, the line
// is shown in a message box too, and the program ends when the box is closed.
TEST(Pairfall, WithoutALevelFileSaysSoAndEndsWithStatusOne)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_no_levels", false);
    const e2e::ToolResult result = e2e::run_program(display, PAIRFALL_BINARY, play.string());
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "Can't open file level.dat\n");

    const fs::path output = play.string() + ".out";
    e2e::Program game(display, PAIRFALL_BINARY, {}, play.string(), {}, "", e2e::StartedFrom::DESKTOP, output.string());
    const std::string box = e2e::find_message_box(display, "pairfall");
    ASSERT_FALSE(box.empty()) << "no message box";
    int status = -1;
    EXPECT_FALSE(game.wait_end(500, status)) << "ended with the message box still open";
    ASSERT_TRUE(e2e::close_window(display, box));
    ASSERT_TRUE(game.wait_end(10000, status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(file_contents(output), "Can't open file level.dat\n");
}

// Each program's window shows its icon and carries the class its desktop entry names, so that a
// desktop puts the window under the entry's icon and name.
TEST(Pairfall, BothWindowsShowTheirIconAndTheClassOfTheirDesktopEntry)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_window_class", true);
    for (const auto& [binary, entry] : {std::pair{PAIRFALL_BINARY, "pairfall.desktop.in"},
                                        std::pair{LEVELEDIT_BINARY, "leveledit.desktop.in"}}) {
        const std::string program = fs::path(binary).filename().string();
        SCOPED_TRACE(program);
        std::string startup_class;
        std::ifstream desktop(fs::path(PAIRFALL_PACKAGING_DIR) / entry);
        for (std::string line; std::getline(desktop, line);) {
            if (line.rfind("StartupWMClass=", 0) == 0) {
                startup_class = line.substr(line.find('=') + 1);
            }
        }
        EXPECT_EQ(startup_class, program);
        e2e::Program running(display, binary, {}, play.string());
        const std::string window = e2e::find_window(display, program);
        ASSERT_FALSE(window.empty()) << "no window";
        // WM_CLASS: the instance's name and the class, each ended by a zero byte.
        EXPECT_EQ(e2e::window_property(display, window, "WM_CLASS"), program + '\0' + startup_class + '\0');
        const std::string icon = e2e::window_property(display, window, "_NET_WM_ICON");
        ASSERT_GE(icon.size(), 2 * sizeof(long));
        const long* longs = reinterpret_cast<const long*>(icon.data());
        const long width = longs[0];
        const long height = longs[1];
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 64);
        ASSERT_EQ(icon.size(), size_t(2 + width * height) * sizeof(long));
        // Cells of the game's own colours on a transparent ground.
        long opaque = 0;
        for (long i = 0; i < width * height; ++i) {
            opaque += ((static_cast<unsigned long>(longs[2 + i]) >> 24) & 0xFF) == 0xFF ? 1 : 0;
        }
        EXPECT_GT(opaque, width * height / 4);
        EXPECT_LT(opaque, width * height);
    }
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
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "Can't open file level.dat\n");
    if (!result.errors.empty()) {
        EXPECT_EQ(result.errors.rfind("pairfall: playing without sound: ", 0), 0u) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    }
}

// The largest 4:3 window that fits the screen less room for the window's frame; twice 640 x 480
// where that is within a tenth of it. Xvfb has no panel: the whole screen is the desktop.
TEST(Pairfall, OpensAtTheLargest4To3SizeThatFitsTheScreen)
{
    struct ScreenCase {
        int width, height;
        const char* geometry;
    };
    for (const ScreenCase& c : {ScreenCase{1366, 768, "Geometry: 936x702"}, ScreenCase{1920, 1080, "Geometry: 1280x960"},
                                ScreenCase{1920, 1050, "Geometry: 1280x960"},
                                ScreenCase{2560, 1440, "Geometry: 1832x1374"}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        e2e::VirtualDisplay display(c.width, c.height);
        ASSERT_TRUE(display.running()) << "Xvfb did not start";
        const fs::path play = make_play_directory("pairfall_first_size", true);
        e2e::Program game(display, PAIRFALL_BINARY, {}, play.string());
        const std::string window = e2e::find_window(display, "pairfall");
        ASSERT_FALSE(window.empty()) << "no pairfall window";
        const e2e::ToolResult geometry = e2e::run_tool(display, {"xdotool", "getwindowgeometry", window});
        EXPECT_NE(geometry.output.find(c.geometry), std::string::npos) << geometry.output;
    }
}

// pairfall.ini in the play directory, as a player writes it.
void write_ini(const fs::path& play, const std::string& text)
{
    std::ofstream(play / "pairfall.ini") << text;
}

// From the menu: SIGHT on (an unrated match, no players to choose) and START GAME.
const std::vector<std::string> UNRATED_START = {"Down", "Down", "Return", "Up", "Up", "Return"};
const std::vector<std::string> MATCH_KEYS = {"q", "a", "w", "d", "s", "Left", "Up", "Right", "Down", "p"};

// From the menu to the first pieces of an unrated match, with MATCH_KEYS defined.
bool start_unrated_match(const e2e::VirtualDisplay& display, const std::string& window, const fs::path& play)
{
    if (!e2e::press_keys(display, UNRATED_START)) {
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return e2e::press_keys(display, MATCH_KEYS) && wait_for_first_pieces(display, window, play);
}

// The play directory's files with their contents, the window's capture aside.
std::map<std::string, std::string> files_of(const fs::path& play)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(play)) {
        if (entry.path().filename() != "capture.png") {
            files[entry.path().filename()] = file_contents(entry.path());
        }
    }
    return files;
}

// The middle of the screen, where the game writes its questions; empty when the capture failed.
std::vector<uint32_t> middle_of(const e2e::VirtualDisplay& display, const std::string& window, const fs::path& play)
{
    Picture picture;
    std::vector<uint32_t> pixels;
    if (!e2e::capture_window(display, window, (play / "capture.png").string(), picture)) {
        return pixels;
    }
    for (int y = 168 * WINDOW_HEIGHT / FRAME_HEIGHT; y < 182 * WINDOW_HEIGHT / FRAME_HEIGHT; ++y) {
        for (int x = 240 * WINDOW_WIDTH / FRAME_WIDTH; x < 400 * WINDOW_WIDTH / FRAME_WIDTH; ++x) {
            pixels.push_back(e2e::pixel(picture, x, y));
        }
    }
    return pixels;
}

// Waits until the middle shows what it showed before (or, with changed, something else).
bool wait_middle(const e2e::VirtualDisplay& display, const std::string& window, const fs::path& play,
                 const std::vector<uint32_t>& before, bool changed)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const std::vector<uint32_t> now = middle_of(display, window, play);
        if (!now.empty() && (now != before) == changed) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// remember_keys: the keys defined in one run are the next run's, and START GAME goes straight to
// the match.
TEST(PairfallOptions, RememberedKeysTakeTheNextStartStraightToTheMatch)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_remember_keys", true);
    write_one_empty_level(play);
    write_ini(play, "[pairfall]\nremember_keys = on\n");
    {
        e2e::Program game(display, PAIRFALL_BINARY, {}, play.string());
        const std::string window = ready_window(display);
        ASSERT_FALSE(window.empty()) << "no pairfall window";
        ASSERT_TRUE(e2e::press_keys(display, {"Down", "Down", "Down", "Return"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(e2e::press_keys(display, MATCH_KEYS));
        ASSERT_TRUE(wait_for_file(play / "keys.dat", "\x10\x1E\x11\x20\x1F\x4B\x48\x4D\x50\x19"));
        ASSERT_TRUE(e2e::press_keys(display, {"Escape"}));
        int status = -1;
        ASSERT_TRUE(game.wait_end(10000, status));
        EXPECT_EQ(status, 0);
    }
    e2e::Program game(display, PAIRFALL_BINARY, {}, play.string());
    const std::string window = ready_window(display);
    ASSERT_FALSE(window.empty()) << "no pairfall window";
    ASSERT_TRUE(e2e::press_keys(display, UNRATED_START));
    ASSERT_TRUE(wait_for_first_pieces(display, window, play)) << "no match without a key definition";
    ASSERT_TRUE(e2e::press_keys(display, {"q"}));
    int status = -1;
    ASSERT_TRUE(game.wait_end(10000, status));
    EXPECT_EQ(status, 0);
}

// Both players hold RIGHT: with independent_repeat both pieces slide to the wall; without it only
// the key pressed last repeats, as on a PC keyboard, and the other piece moves a step.
void hold_both_rights(bool independent, std::array<bool, 2> at_walls)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_independent_repeat", true);
    write_one_empty_level(play);
    write_ini(play, independent ? "[pairfall]\nindependent_repeat = on\n" : "");
    e2e::Program game(display, PAIRFALL_BINARY, {}, play.string());
    const std::string window = ready_window(display);
    ASSERT_FALSE(window.empty()) << "no pairfall window";
    ASSERT_TRUE(start_unrated_match(display, window, play));
    // The last cell column of each well, from the top down to just above the goal line: at the
    // slowest speed a piece takes some ten seconds to leave it, however long the captures before
    // the keys and the keys themselves take on a busy machine.
    const auto wall_column = [](int well_x) {
        return Region{(well_x + 144) * WINDOW_WIDTH / FRAME_WIDTH + 2, 2 * WINDOW_HEIGHT / FRAME_HEIGHT,
                      16 * WINDOW_WIDTH / FRAME_WIDTH - 4, 286 * WINDOW_HEIGHT / FRAME_HEIGHT};
    };
    const auto lit_at_walls = [&](Picture& picture) {
        std::array<bool, 2> lit{};
        for (int well = 0; well < 2; ++well) {
            const Region column = wall_column(well == 0 ? 16 : 464);
            lit[well] = e2e::count_colour(picture, column, 0) < column.width * column.height;
        }
        return lit;
    };
    Picture before;
    ASSERT_TRUE(e2e::capture_window(display, window, (play / "capture.png").string(), before));
    ASSERT_EQ(lit_at_walls(before), (std::array<bool, 2>{false, false}));
    const e2e::ToolResult down = e2e::run_tool(display, {"xdotool", "keydown", "d", "keydown", "Right"});
    ASSERT_TRUE(down.ended && down.status == 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Picture held;
    ASSERT_TRUE(e2e::capture_window(display, window, (play / "capture.png").string(), held));
    e2e::run_tool(display, {"xdotool", "keyup", "d", "keyup", "Right"});
    EXPECT_EQ(lit_at_walls(held), at_walls);
    ASSERT_TRUE(e2e::press_keys(display, {"q"}));
    int status = -1;
    ASSERT_TRUE(game.wait_end(10000, status));
    EXPECT_EQ(status, 0);
}

TEST(PairfallOptions, WithIndependentRepeatBothHeldKeysSlideTheirPieces)
{
    hold_both_rights(true, {true, true});
    hold_both_rights(false, {false, true});
}

// confirm_close: the window closed during the match asks; N goes on, and Y ends with status 0 and
// every file as it was.
TEST(PairfallOptions, AClosedWindowAsksFirstDuringAMatch)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_confirm_close", true);
    write_one_empty_level(play);
    write_ini(play, "[pairfall]\nconfirm_close = on\n");
    e2e::Program game(display, PAIRFALL_BINARY, {}, play.string());
    const std::string window = ready_window(display);
    ASSERT_FALSE(window.empty()) << "no pairfall window";
    ASSERT_TRUE(start_unrated_match(display, window, play));
    const std::map<std::string, std::string> files = files_of(play);
    const std::vector<uint32_t> before = middle_of(display, window, play);
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(e2e::close_window(display, window));
    ASSERT_TRUE(wait_middle(display, window, play, before, true)) << "no question";
    ASSERT_TRUE(e2e::press_keys(display, {"n"}));
    ASSERT_TRUE(wait_middle(display, window, play, before, false)) << "the picture is not back after N";
    int status = -1;
    EXPECT_FALSE(game.wait_end(500, status)) << "ended after N";
    ASSERT_TRUE(e2e::close_window(display, window));
    ASSERT_TRUE(wait_middle(display, window, play, before, true)) << "no question the second time";
    ASSERT_TRUE(e2e::press_keys(display, {"y"}));
    ASSERT_TRUE(game.wait_end(10000, status));
    EXPECT_EQ(status, 0);
    for (const auto& [name, contents] : files) {
        EXPECT_EQ(file_contents(play / name), contents) << name;
    }
}

// What another client does to the window: destroys it (xdotool windowclose), without asking.
bool destroy_window(const e2e::VirtualDisplay& display, const std::string& window)
{
    const e2e::ToolResult result = e2e::run_tool(display, {"xdotool", "windowclose", window});
    return result.ended && result.status == 0;
}

// A window destroyed from outside is a closed window: at the menu the program ends, status 0.
TEST(Pairfall, AWindowDestroyedFromOutsideEndsTheProgramAsAClosedOne)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_window_destroyed", true);
    e2e::Program game(display, PAIRFALL_BINARY, {}, play.string());
    const std::string window = ready_window(display);
    ASSERT_FALSE(window.empty()) << "no pairfall window";
    ASSERT_TRUE(destroy_window(display, window));
    int status = -1;
    ASSERT_TRUE(game.wait_end(5000, status)) << "runs on without a window";
    EXPECT_EQ(status, 0);
}

// Under confirm_close, a window destroyed during the match asks as a closed one does, in a window
// of its own, since the old one is gone; Y ends with every file as it was.
TEST(PairfallOptions, AWindowDestroyedDuringAMatchAsksFirstInANewWindow)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_confirm_destroyed", true);
    write_one_empty_level(play);
    write_ini(play, "[pairfall]\nconfirm_close = on\n");
    e2e::Program game(display, PAIRFALL_BINARY, {}, play.string());
    const std::string window = ready_window(display);
    ASSERT_FALSE(window.empty()) << "no pairfall window";
    ASSERT_TRUE(start_unrated_match(display, window, play));
    const std::map<std::string, std::string> files = files_of(play);
    const std::vector<uint32_t> playing = middle_of(display, window, play);
    ASSERT_FALSE(playing.empty());
    ASSERT_TRUE(destroy_window(display, window));
    const std::string asking = ready_window(display);
    ASSERT_FALSE(asking.empty()) << "no window to ask in";
    EXPECT_NE(asking, window);
    ASSERT_TRUE(wait_middle(display, asking, play, playing, true)) << "no question";
    int status = -1;
    EXPECT_FALSE(game.wait_end(300, status)) << "ended without an answer";
    ASSERT_TRUE(e2e::press_keys(display, {"y"}));
    ASSERT_TRUE(game.wait_end(10000, status));
    EXPECT_EQ(status, 0);
    for (const auto& [name, contents] : files) {
        EXPECT_EQ(file_contents(play / name), contents) << name;
    }
    // The match left keeps its recording, as one whose window was closed does.
    EXPECT_TRUE(fs::exists(play / "last-match.pfr"));
}

// A pairfall.ini with a line that is no option: the game starts as always, says so in one line, and
// leaves the file as it was.
TEST(PairfallOptions, AMalformedIniIsNamedInOneLineAndTheGameStartsAsAlways)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_malformed_ini", true);
    const std::string text = "[pairfall]\nthis is no option\n";
    write_ini(play, text);
    const std::string errors = (play / "errors.txt").string();
    e2e::Program game(display, PAIRFALL_BINARY, {}, play.string(), {}, errors);
    const std::string window = ready_window(display);
    ASSERT_FALSE(window.empty()) << "no pairfall window";
    EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {}))) << "the menu";
    ASSERT_TRUE(e2e::press_keys(display, {"Escape"}));
    int status = -1;
    ASSERT_TRUE(game.wait_end(10000, status));
    EXPECT_EQ(status, 0);
    std::vector<std::string> lines = e2e::read_lines(errors);
    std::erase_if(lines, [](const std::string& line) { return line.rfind("pairfall: playing without sound", 0) == 0; });
    EXPECT_EQ(lines, std::vector<std::string>{"pairfall: pairfall.ini line 2: not a [section] or a name = value line; passed over"});
    EXPECT_EQ(file_contents(play / "pairfall.ini"), text);
}

// Without one, the first start past the data files writes every option, off.
TEST(PairfallOptions, TheFirstStartWritesACommentedIniWithEveryOptionOff)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_first_ini", true);
    e2e::Program game(display, PAIRFALL_BINARY, {}, play.string());
    ASSERT_FALSE(ready_window(display).empty()) << "no pairfall window";
    ASSERT_TRUE(e2e::press_keys(display, {"Escape"}));
    int status = -1;
    ASSERT_TRUE(game.wait_end(10000, status));
    const std::string ini = file_contents(play / "pairfall.ini");
    for (const char* line : {"[pairfall]\n", "\nremember_keys = off\n", "\nconfirm_close = off\n", "[leveledit]\n",
                             "\ngoal_line = off\n"}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(ini.find("= on"), std::string::npos);
}

}  // namespace

namespace {

// Empty levels at a speed: the first piece to land, below the goal line, clears its player's well.
void write_empty_levels(const fs::path& play, int count, uint8_t fall_ticks)
{
    std::vector<uint8_t> record(241, 0);
    record[240] = fall_ticks;
    std::FILE* file = std::fopen((play / "level.dat").c_str(), "wb");
    for (int level = 0; level < count; ++level) {
        std::fwrite(record.data(), 1, record.size(), file);
    }
    std::fclose(file);
}

// Waits until the window shows the end picture over the furniture; false after the time.
bool wait_for_end_picture(const e2e::VirtualDisplay& display, const std::string& window, const fs::path& play,
                          int timeout_ms)
{
    const std::vector<uint32_t> reference = reference_furniture_with(PrimRegion::END_PICTURE);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        Picture picture;
        if (e2e::capture_window(display, window, (play / "capture.png").string(), picture) &&
            picture.width == WINDOW_WIDTH && picture.height == WINDOW_HEIGHT) {
            const auto [compared, equal] = compare_with_reference(picture, reference, outside_end_picture);
            if (compared > 300 && compared == equal) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

}  // namespace

// The computer at the right well: the person defines only his own keys, leave and pause, and moves
// his piece sideways without dropping it; the right well plays by itself, and its first piece wins
// the level long before the person's, at the slowest speed, could have landed. At its strongest
// the computer never misreads a place and steps back any step too far, so its first piece surely
// goes below the goal line.
TEST(Pairfall, AgainstTheComputerThePersonDefinesHisKeysAndTheRightWellPlaysByItself)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_computer_right", false);
    write_empty_levels(play, 1, 9);
    e2e::Program game(display, PAIRFALL_BINARY, {"--computer", "right", "--strength", "5"}, play.string());
    const std::string window = ready_window(display);
    ASSERT_FALSE(window.empty()) << "no pairfall window";
    EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {}))) << "the menu";
    // START GAME: not rated, so straight to the six keys. The person's own four are Shift, Ctrl and
    // Alt, which give the BIOS no key word: a move typed as the level ends cannot pass the end
    // picture for him. xdotool presses a modifier keysym together with the left modifier; a keycode
    // presses just the key (62 right Shift on the server's evdev keymap).
    struct PersonKey {
        const char* typed;
        uint16_t usage;
    };
    constexpr std::array<PersonKey, 6> person_keys = {{
        {"q", KEY_Q}, {"Shift_L", KEY_LEFT_SHIFT}, {"Control_L", KEY_LEFT_CTRL},
        {"62", KEY_RIGHT_SHIFT}, {"Alt_L", KEY_LEFT_ALT}, {"p", KEY_P},
    }};
    ASSERT_TRUE(e2e::press_keys(display, {"Return"}));
    // The key definition of the computer's sitting, as the headless machine shows it sitting so,
    // before each of the person's keys.
    Options computer_right;
    computer_right.computer = ComputerSide::RIGHT;
    sit_at_wells(computer_right);
    std::vector<std::vector<uint32_t>> asking;
    std::vector<uint16_t> typed = {KEY_ENTER};
    for (const PersonKey& key : person_keys) {
        asking.push_back(headless_text_screen(play, typed));
        typed.push_back(key.usage);
    }
    sit_at_wells(Options{});
    // Each key once the screen asks for it. The screen reads only the first key slot: a key that
    // reaches the game together with the one before waits behind it unread, and one typed before
    // the screen is up is lost.
    for (size_t key = 0; key < person_keys.size(); ++key) {
        EXPECT_TRUE(window_shows(display, window, play, asking[key], blinking_triangle))
            << "the key definition asks for the person's key " << key;
        ASSERT_TRUE(e2e::press_keys(display, {person_keys[key].typed}));
    }
    // The person keeps moving his piece to and fro (the first moves fall into the opening and the
    // level's start, which throw them away) and never drops it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    bool ended = false;
    for (int move = 0; !ended && std::chrono::steady_clock::now() < give_up; ++move) {
        ASSERT_TRUE(e2e::press_keys(display, {move % 2 == 0 ? "Shift_L" : "62", "Control_L"}));
        ended = wait_for_end_picture(display, window, play, 500);
    }
    ASSERT_TRUE(ended) << "the level did not end";
    // The computer's piece won: the person's well was counted away and the computer's piece stands
    // below the goal line. Had the person's piece landed first, it would be the other way round.
    Picture picture;
    ASSERT_TRUE(e2e::capture_window(display, window, (play / "capture.png").string(), picture));
    const auto below_goal_line = [](int frame_x) {
        return Region{frame_x * WINDOW_WIDTH / FRAME_WIDTH, 308 * WINDOW_HEIGHT / FRAME_HEIGHT,
                      152 * WINDOW_WIDTH / FRAME_WIDTH, 28 * WINDOW_HEIGHT / FRAME_HEIGHT};
    };
    const Region left = below_goal_line(20);
    const Region right = below_goal_line(468);
    EXPECT_EQ(e2e::count_colour(picture, left, 0), left.width * left.height) << "the person's well";
    EXPECT_LT(e2e::count_colour(picture, right, 0), right.width * right.height) << "the computer's well";
    ASSERT_TRUE(e2e::press_keys(display, {"Return"}));
    EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {}))) << "the menu after the match";
    ASSERT_TRUE(e2e::press_keys(display, {"Escape"}));
    int status = -1;
    ASSERT_TRUE(game.wait_end(10000, status));
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(play / "ratings.dat")) << "an unrated match";
}

// The computer at both wells: START GAME asks for no key and the match plays to its end picture by
// itself.
TEST(Pairfall, TheComputerPlaysAWholeMatchAgainstItself)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_computer_both", false);
    write_empty_levels(play, 4, 4);
    e2e::Program game(display, PAIRFALL_BINARY, {"--computer", "both"}, play.string());
    const std::string window = ready_window(display);
    ASSERT_FALSE(window.empty()) << "no pairfall window";
    EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {}))) << "the menu";
    ASSERT_TRUE(e2e::press_keys(display, {"Return"}));
    EXPECT_TRUE(wait_for_end_picture(display, window, play, 60000)) << "the match did not end";
    ASSERT_TRUE(e2e::press_keys(display, {"Return"}));
    EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {}))) << "the menu after the match";
    ASSERT_TRUE(e2e::press_keys(display, {"Escape"}));
    int status = -1;
    ASSERT_TRUE(game.wait_end(10000, status));
    EXPECT_EQ(status, 0);
}

namespace replays {

// pairfall with these arguments in the play directory, to its end.
e2e::ToolResult run_pairfall(const e2e::VirtualDisplay& display, const fs::path& play, const std::string& arguments)
{
    return e2e::run_tool(display, {"sh", "-c", "cd '" + play.string() + "' && exec '" PAIRFALL_BINARY "' " + arguments},
                         60000);
}

}  // namespace replays

// A rated match of two new players with a pause, recorded in the window: the recording and the
// match's own copy verify on the headless machine, also with the computer busy, and never touch the
// play directory; a key changed in the recording makes the level it was pressed in differ.
TEST(Pairfall, AMatchRecordedInTheWindowVerifiesAndAChangedKeyFailsAtItsLevel)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = make_play_directory("pairfall_recorded", true);
    write_one_empty_level(play);
    const std::time_t now = std::time(nullptr);
    const int year = std::localtime(&now)->tm_year + 1900;
    {
        e2e::Program game(display, PAIRFALL_BINARY, {"--record", "match.pfr"}, play.string());
        const std::string window = ready_window(display);
        ASSERT_FALSE(window.empty()) << "no pairfall window";
        EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {}))) << "the menu";
        ASSERT_TRUE(e2e::press_keys(display, {"Return"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(e2e::press_keys(display, {"F1", "I", "V", "A", "N", "Return"}));
        ASSERT_TRUE(wait_for_file(play / "ratings.dat", rating_entry("IVAN", year)));
        ASSERT_TRUE(e2e::press_keys(display, {"F1", "P", "E", "T", "R", "Return"}));
        ASSERT_TRUE(wait_for_file(play / "ratings.dat", rating_entry("IVAN", year) + rating_entry("PETR", year)));
        ASSERT_TRUE(e2e::press_keys(display, {"y"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(e2e::press_keys(display, {"q", "a", "w", "d", "s", "Left", "Up", "Right", "Down", "p"}));
        ASSERT_TRUE(wait_for_first_pieces(display, window, play));
        // The pause, and on after its guard time.
        ASSERT_TRUE(e2e::press_keys(display, {"p"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_TRUE(e2e::press_keys(display, {"p"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_TRUE(e2e::press_keys(display, {"s"}));
        ASSERT_TRUE(window_shows(display, window, play, reference_furniture_with(PrimRegion::END_PICTURE),
                                 outside_end_picture, 300));
        ASSERT_TRUE(e2e::press_keys(display, {"Return"}));
        ASSERT_TRUE(wait_for_file(play / "ratings.dat", rating_entry("IVAN", year + 11) + rating_entry("PETR", year - 11)));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_TRUE(e2e::press_keys(display, {"Escape"}));
        EXPECT_TRUE(window_shows(display, window, play, headless_text_screen(play, {}))) << "the menu again";
        ASSERT_TRUE(e2e::press_keys(display, {"Escape"}));
        int status = -1;
        ASSERT_TRUE(game.wait_end(10000, status));
        EXPECT_EQ(status, 0);
    }
    const std::string ratings = file_contents(play / "ratings.dat");
    for (const char* recording : {"match.pfr", "last-match.pfr"}) {
        const e2e::ToolResult verified = replays::run_pairfall(display, play, std::string("--replay ") + recording + " --verify");
        EXPECT_EQ(verified.status, 0) << recording << ": " << verified.output << verified.errors;
        EXPECT_EQ(verified.output, "the recording verifies: 1 level ends met\n") << recording;
    }

    // Other processes keep every core busy meanwhile: the replay's clock is its own.
    std::vector<std::unique_ptr<e2e::Program>> load;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
        load.push_back(std::make_unique<e2e::Program>(display, "/bin/sh", std::vector<std::string>{"-c", "while :; do :; done"},
                                                      play.string()));
    }
    const e2e::ToolResult loaded = replays::run_pairfall(display, play, "--replay match.pfr --verify");
    load.clear();
    EXPECT_EQ(loaded.status, 0) << loaded.output << loaded.errors;
    EXPECT_EQ(file_contents(play / "ratings.dat"), ratings) << "a replay stored ratings";
    EXPECT_FALSE(fs::exists(play / "printer.txt"));

    // The drop that won the level, made a move to the left: one byte of the file.
    std::string bytes = file_contents(play / "match.pfr");
    const std::string drop = std::string("\x01\x00\x16\x00", 4);
    const size_t at = bytes.rfind(drop);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 2] = 0x04;
    std::ofstream(play / "changed.pfr", std::ios::binary) << bytes;
    const e2e::ToolResult changed = replays::run_pairfall(display, play, "--replay changed.pfr --verify");
    EXPECT_EQ(changed.status, 1);
    EXPECT_EQ(changed.output, "level 1 differs from the recording\n");
}
