#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "e2e_harness.h"
#include "play_screens.h"
#include "platform/video/palette.h"

namespace {

namespace fs = std::filesystem;

constexpr int WINDOW_WIDTH = 640;
constexpr int WINDOW_HEIGHT = 480;

fs::path make_side_directory(const std::string& name)
{
    const fs::path directory = fs::path(::testing::TempDir()) / name;
    fs::remove_all(directory);
    fs::create_directories(directory);
    for (const char* file : {"font.dat", "prim.pic", "fone.dat", "level.dat"}) {
        fs::copy_file(fs::path(PAIRFALL_DATA_DIR) / file, directory / file);
    }
    return directory;
}

uint16_t free_udp_port()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// The pairfall windows on the display, in the order they opened.
std::vector<std::string> game_windows(const e2e::VirtualDisplay& display, size_t count)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const e2e::ToolResult found = e2e::run_tool(display, {"xdotool", "search", "--name", "^pairfall$"});
        std::istringstream ids(found.output);
        std::vector<std::string> windows;
        for (std::string id; ids >> id;) {
            windows.push_back(id);
        }
        if (windows.size() == count) {
            return windows;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

bool keys_to(const e2e::VirtualDisplay& display, const std::string& window, const std::vector<std::string>& keys)
{
    return e2e::focus_window(display, window) && e2e::press_keys(display, keys);
}

// Whether the two pictures agree inside the frames of the wells. The outer edges of a window that
// another covered for a moment as it opened may still wait for a repaint, with the game standing.
bool same_inside(const Picture& a, const Picture& b)
{
    constexpr int EDGE = 24;
    for (int y = 0; y < WINDOW_HEIGHT; ++y) {
        for (int x = EDGE; x < WINDOW_WIDTH - EDGE; ++x) {
            if (e2e::pixel(a, x, y) != e2e::pixel(b, x, y)) {
                return false;
            }
        }
    }
    return true;
}

// Both windows show the very same picture (the game stands still, paused, on both machines).
bool same_pictures(const e2e::VirtualDisplay& display, const std::string& host, const std::string& guest,
                   const fs::path& scratch, size_t& lit)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        Picture a, b;
        if (e2e::capture_window(display, host, (scratch / "host.png").string(), a) &&
            e2e::capture_window(display, guest, (scratch / "guest.png").string(), b) && a.width == WINDOW_WIDTH &&
            b.width == WINDOW_WIDTH && same_inside(a, b)) {
            lit = static_cast<size_t>(std::count_if(a.xrgb.begin(), a.xrgb.end(), [](uint32_t p) { return p != 0; }));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string verify(const e2e::VirtualDisplay& display, const fs::path& directory)
{
    const e2e::ToolResult run = e2e::run_tool(
        display, {"sh", "-c", "cd '" + directory.string() + "' && " PAIRFALL_BINARY " --replay last-match.pfr --verify"});
    return run.output;
}

// Two programs on one display, over 127.0.0.1: the host chooses SIGHT and START GAME, each defines
// his keys on his own keyboard (the same arrows would do), the guest moves his piece, the host
// pauses; both windows then show the same picture. The leave-play key from the host ends both
// programs, and each side's recording of the match verifies.
TEST(NetworkMatch, TwoWindowsShowTheSameMatchAndTheLeaveKeyEndsBoth)
{
    // Wide enough for the host's window beside the guest's as it first opens (twice 640 x 480).
    e2e::VirtualDisplay display(2000, 1000);
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path host_dir = make_side_directory("network_host");
    const fs::path guest_dir = make_side_directory("network_guest");
    const std::string port = std::to_string(free_udp_port());
    e2e::Program host(display, PAIRFALL_BINARY, {"--host", port}, host_dir.string(), {},
                      (host_dir / "stderr.txt").string());
    const std::vector<std::string> first = game_windows(display, 1);
    ASSERT_EQ(first.size(), 1u) << "no host window";
    // Side by side, the host's out of the way before the guest's opens: a window under another has
    // nothing to capture where it was covered.
    ASSERT_TRUE(e2e::resize_window(display, first[0], WINDOW_WIDTH, WINDOW_HEIGHT));
    e2e::run_tool(display, {"xdotool", "windowmove", first[0], "1300", "0"});
    e2e::Program guest(display, PAIRFALL_BINARY, {"--join", "127.0.0.1:" + port}, guest_dir.string(), {},
                       (guest_dir / "stderr.txt").string());
    std::vector<std::string> windows = game_windows(display, 2);
    ASSERT_EQ(windows.size(), 2u) << "no guest window";
    const std::string host_window = first[0];
    const std::string guest_window = windows[0] == host_window ? windows[1] : windows[0];
    for (const std::string& window : {host_window, guest_window}) {
        ASSERT_TRUE(e2e::resize_window(display, window, WINDOW_WIDTH, WINDOW_HEIGHT));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));

    // The menu is the host's: SIGHT on, START GAME; then his keys, the guest's, and pause.
    ASSERT_TRUE(keys_to(display, host_window, {"Down", "Down", "Return", "Up", "Up", "Return"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(keys_to(display, host_window, {"q", "a", "w", "d", "s"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(keys_to(display, guest_window, {"Left", "Up", "Right", "Down"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(keys_to(display, host_window, {"p"}));
    // The opening and the level's start; then the guest steers his piece and the host pauses.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    ASSERT_TRUE(keys_to(display, guest_window, {"Left", "Left", "Up"}));
    ASSERT_TRUE(keys_to(display, host_window, {"d", "p"}));
    size_t lit = 0;
    EXPECT_TRUE(same_pictures(display, host_window, guest_window, host_dir, lit)) << "the paused match";
    EXPECT_GT(lit, size_t(WINDOW_WIDTH * WINDOW_HEIGHT / 8)) << "the play screen, not a black window";

    // A second press of pause within its first moment is ignored: the match goes on after it.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(keys_to(display, host_window, {"p"}));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(keys_to(display, host_window, {"q"}));
    int host_status = -1, guest_status = -1;
    ASSERT_TRUE(host.wait_end(10000, host_status));
    ASSERT_TRUE(guest.wait_end(10000, guest_status));
    EXPECT_EQ(host_status, 0);
    EXPECT_EQ(guest_status, 0);
    for (const fs::path& side : {host_dir, guest_dir}) {
        EXPECT_EQ(verify(display, side).rfind("the recording verifies", 0), 0u) << side << ": " << verify(display, side);
    }
}

// Whether the window shows one line of text, of this many characters, and nothing else.
bool shows_line(const e2e::VirtualDisplay& display, const std::string& window, const fs::path& scratch, size_t characters)
{
    Picture picture;
    if (!e2e::capture_window(display, window, (scratch / "line.png").string(), picture) || picture.width != WINDOW_WIDTH) {
        return false;
    }
    const e2e::Region lit = e2e::lit_bounds(picture);
    const int width = static_cast<int>(characters) * WINDOW_WIDTH / 80;
    return lit.height > 0 && lit.height < 24 && std::abs(lit.width - width) <= WINDOW_WIDTH / 80;
}

// The line comes within timeout_ms and is still there, alone on the screen, held_ms later.
bool line_held(const e2e::VirtualDisplay& display, const std::string& window, const fs::path& scratch,
               const std::string& text, int timeout_ms, int held_ms = 2000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!shows_line(display, window, scratch, text.size())) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(held_ms);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (!shows_line(display, window, scratch, text.size())) {
            return false;
        }
    }
    return true;
}

// What a player reads when a match does not come about or ends: in the window, from the first
// moment, and for seconds. A join to a port where nobody listens says it is connecting, then that
// nobody answered; a guest's window closed in the menu is the other player leaving on the host's
// screen.
TEST(NetworkMatch, TheWindowSaysWhyAMatchDoesNotComeAboutOrEndsAndKeepsItOnTheScreen)
{
    e2e::VirtualDisplay display(2000, 1000);
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path host_dir = make_side_directory("network_messages_host");
    const fs::path guest_dir = make_side_directory("network_messages_guest");
    {
        const std::string nobody = "127.0.0.1:" + std::to_string(free_udp_port());
        e2e::Program lonely(display, PAIRFALL_BINARY, {"--join", nobody}, guest_dir.string());
        const std::vector<std::string> window = game_windows(display, 1);
        ASSERT_EQ(window.size(), 1u) << "no window while connecting";
        ASSERT_TRUE(e2e::resize_window(display, window[0], WINDOW_WIDTH, WINDOW_HEIGHT));
        EXPECT_TRUE(line_held(display, window[0], guest_dir, "CONNECTING TO " + nobody + "   (ESC: PLAY HERE)", 1000, 1500));
        // A host that does not answer is most often behind a router: the line names the way round.
        EXPECT_TRUE(line_held(display, window[0], guest_dir,
                              "No match: no answer from " + nobody + " (behind a router? try --online).", 6000));
    }
    const std::string port = std::to_string(free_udp_port());
    e2e::Program host(display, PAIRFALL_BINARY, {"--host", port}, host_dir.string(), {},
                      (host_dir / "stderr.txt").string());
    const std::vector<std::string> first = game_windows(display, 1);
    ASSERT_EQ(first.size(), 1u) << "no host window";
    ASSERT_TRUE(e2e::resize_window(display, first[0], WINDOW_WIDTH, WINDOW_HEIGHT));
    e2e::run_tool(display, {"xdotool", "windowmove", first[0], "1300", "0"});
    e2e::Program guest(display, PAIRFALL_BINARY, {"--join", "127.0.0.1:" + port}, guest_dir.string(), {},
                       (guest_dir / "stderr.txt").string());
    const std::vector<std::string> windows = game_windows(display, 2);
    ASSERT_EQ(windows.size(), 2u) << "no guest window";
    const std::string guest_window = windows[0] == first[0] ? windows[1] : windows[0];
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(e2e::close_window(display, guest_window));
    EXPECT_TRUE(line_held(display, first[0], host_dir, "The other player has left the match.", 3000));
    int status = -1;
    EXPECT_TRUE(guest.wait_end(5000, status));
    EXPECT_EQ(status, 0);
}

// A host killed in the menu: the guest's window says the other player stopped answering, within
// the ten seconds of silence a match rides out, and keeps saying it.
TEST(NetworkMatch, AGuestWhoseHostIsKilledSaysSoInItsWindow)
{
    e2e::VirtualDisplay display(2000, 1000);
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path host_dir = make_side_directory("network_killed_host");
    const fs::path guest_dir = make_side_directory("network_killed_guest");
    const std::string port = std::to_string(free_udp_port());
    std::optional<e2e::Program> host;
    host.emplace(display, PAIRFALL_BINARY, std::vector<std::string>{"--host", port}, host_dir.string());
    const std::vector<std::string> first = game_windows(display, 1);
    ASSERT_EQ(first.size(), 1u) << "no host window";
    e2e::run_tool(display, {"xdotool", "windowmove", first[0], "1300", "0"});
    e2e::Program guest(display, PAIRFALL_BINARY, {"--join", "127.0.0.1:" + port}, guest_dir.string(), {},
                       (guest_dir / "stderr.txt").string());
    const std::vector<std::string> windows = game_windows(display, 2);
    ASSERT_EQ(windows.size(), 2u) << "no guest window";
    const std::string guest_window = windows[0] == first[0] ? windows[1] : windows[0];
    ASSERT_TRUE(e2e::resize_window(display, guest_window, WINDOW_WIDTH, WINDOW_HEIGHT));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    host.reset();
    EXPECT_TRUE(line_held(display, guest_window, guest_dir, "The other player stopped answering.", 13000));
}

// The host and the guest on one display over 127.0.0.1, their windows side by side at 640 x 480:
// the host's moved out of the way before the guest's opens, since a window under another has
// nothing to capture where it was covered.
struct TwoSides {
    std::optional<e2e::Program> host;
    std::optional<e2e::Program> guest;
    std::string host_window;
    std::string guest_window;
};

void start_both(const e2e::VirtualDisplay& display, const fs::path& host_dir, const fs::path& guest_dir, TwoSides& sides)
{
    const std::string port = std::to_string(free_udp_port());
    sides.host.emplace(display, PAIRFALL_BINARY, std::vector<std::string>{"--host", port}, host_dir.string(),
                       e2e::Environment{}, (host_dir / "stderr.txt").string());
    const std::vector<std::string> first = game_windows(display, 1);
    ASSERT_EQ(first.size(), 1u) << "no host window";
    sides.host_window = first[0];
    ASSERT_TRUE(e2e::resize_window(display, sides.host_window, WINDOW_WIDTH, WINDOW_HEIGHT));
    e2e::run_tool(display, {"xdotool", "windowmove", sides.host_window, "1300", "0"});
    sides.guest.emplace(display, PAIRFALL_BINARY, std::vector<std::string>{"--join", "127.0.0.1:" + port},
                        guest_dir.string(), e2e::Environment{}, (guest_dir / "stderr.txt").string());
    const std::vector<std::string> windows = game_windows(display, 2);
    ASSERT_EQ(windows.size(), 2u) << "no guest window";
    sides.guest_window = windows[0] == sides.host_window ? windows[1] : windows[0];
    ASSERT_TRUE(e2e::resize_window(display, sides.guest_window, WINDOW_WIDTH, WINDOW_HEIGHT));
}

// Both windows show what the headless machine draws (as skip leaves it).
bool both_show(const e2e::VirtualDisplay& display, const TwoSides& sides, const fs::path& scratch,
               const std::vector<uint32_t>& reference, bool (*skip)(int x, int y) = nullptr)
{
    const bool host = e2e::window_shows(display, sides.host_window, scratch, reference, skip);
    const bool guest = e2e::window_shows(display, sides.guest_window, scratch, reference, skip);
    return host && guest;
}

constexpr uint16_t KEY_ENTER = 0x28, KEY_DOWN = 0x51, KEY_UP = 0x52, KEY_RIGHT = 0x4F, KEY_LEFT = 0x50;
constexpr uint16_t KEY_Q = 0x14, KEY_A = 0x04, KEY_W = 0x1A, KEY_D = 0x07, KEY_S = 0x16;

// The host defines the leave-play key and the left player's keys, the guest the right player's,
// the host pause: each side once the rows before his are taken on both screens, as players take
// turns. The key definition screen is the one the headless machine shows after these keys from
// the menu (SIGHT on, START GAME) and then the rows taken so far; the match starts after the last.
void define_keys(const e2e::VirtualDisplay& display, const TwoSides& sides, const fs::path& scratch)
{
    std::vector<uint16_t> keys = {KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_UP, KEY_UP, KEY_ENTER};
    ASSERT_TRUE(both_show(display, sides, scratch, e2e::headless_text_screen(scratch, keys), e2e::blinking_mark))
        << "the key definition";
    ASSERT_TRUE(keys_to(display, sides.host_window, {"q", "a", "w", "d", "s"}));
    keys.insert(keys.end(), {KEY_Q, KEY_A, KEY_W, KEY_D, KEY_S});
    ASSERT_TRUE(both_show(display, sides, scratch, e2e::headless_text_screen(scratch, keys), e2e::blinking_triangle))
        << "the host's rows taken";
    ASSERT_TRUE(keys_to(display, sides.guest_window, {"Left", "Up", "Right", "Down"}));
    keys.insert(keys.end(), {KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN});
    ASSERT_TRUE(both_show(display, sides, scratch, e2e::headless_text_screen(scratch, keys), e2e::blinking_triangle))
        << "the guest's rows taken";
    ASSERT_TRUE(keys_to(display, sides.host_window, {"p"}));
}

// SIGHT off, the menu's default: each player chooses his entry of the rating list on his own
// machine, and a new player types his name on his own keyboard: the left player's list takes the
// host's keys only, the right player's the guest's only. The host stores the pair and, after the
// match, their new ratings; the list is on both screens.
TEST(NetworkMatch, InARatedMatchEachPlayerTypesHisOwnNameOnHisOwnKeyboard)
{
    e2e::VirtualDisplay display(2000, 1000);
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path host_dir = make_side_directory("network_rated_host");
    const fs::path guest_dir = make_side_directory("network_rated_guest");
    // The host's level goes to the guest: the guest's own, the bundled one, is not played.
    e2e::write_one_empty_level(host_dir);
    const fs::path ratings = host_dir / "ratings.dat";
    const std::vector<uint32_t> menu = e2e::headless_text_screen(host_dir, {});
    const std::vector<uint32_t> left_list = e2e::headless_text_screen(host_dir, {KEY_ENTER});
    // The list opened on the headless machine made the file, empty: the match starts without one.
    ASSERT_EQ(e2e::file_contents(ratings), "");
    fs::remove(ratings);
    const std::time_t now = std::time(nullptr);
    const int year = std::localtime(&now)->tm_year + 1900;

    TwoSides sides;
    ASSERT_NO_FATAL_FAILURE(start_both(display, host_dir, guest_dir, sides));
    ASSERT_TRUE(both_show(display, sides, host_dir, menu)) << "the menu";
    ASSERT_TRUE(keys_to(display, sides.host_window, {"Return"}));
    ASSERT_TRUE(both_show(display, sides, host_dir, left_list)) << "the left player's list";
    // F1 and a name on the host's keyboard; a letter the guest types meanwhile is not the left
    // player's.
    ASSERT_TRUE(keys_to(display, sides.host_window, {"F1", "A", "N"}));
    ASSERT_TRUE(keys_to(display, sides.guest_window, {"Z"}));
    ASSERT_TRUE(keys_to(display, sides.host_window, {"N", "A", "Return"}));
    ASSERT_TRUE(e2e::wait_for_file(ratings, e2e::rating_entry("ANNA", year))) << "the left player added as typed";
    // The right player's list: F1 and a name on the guest's keyboard, the host's letter not in it.
    ASSERT_TRUE(keys_to(display, sides.guest_window, {"F1", "P", "E"}));
    ASSERT_TRUE(keys_to(display, sides.host_window, {"X"}));
    ASSERT_TRUE(keys_to(display, sides.guest_window, {"T", "R", "Return"}));
    ASSERT_TRUE(e2e::wait_for_file(ratings, e2e::rating_entry("ANNA", year) + e2e::rating_entry("PETR", year)))
        << "the right player added after him as typed";
    // "Correctly ?" is the host's again.
    ASSERT_TRUE(keys_to(display, sides.host_window, {"y"}));
    ASSERT_NO_FATAL_FAILURE(define_keys(display, sides, host_dir));

    // The left player wins the one level by a drop; the end picture on both screens.
    ASSERT_TRUE(e2e::focus_window(display, sides.host_window));
    ASSERT_TRUE(e2e::win_by_a_drop_and_pass_the_end_picture(display, sides.host_window, host_dir));
    // With ratings equal, 12 points to 0 move 11.
    EXPECT_TRUE(e2e::wait_for_file(ratings, e2e::rating_entry("ANNA", year + 11) + e2e::rating_entry("PETR", year - 11)))
        << "the new ratings stored";
    size_t lit = 0;
    EXPECT_TRUE(same_pictures(display, sides.host_window, sides.guest_window, host_dir, lit)) << "the list on both";
    EXPECT_GT(lit, 0u);
    // Esc leaves the list for the menu; Esc there ends the host, and the guest with it.
    ASSERT_TRUE(keys_to(display, sides.host_window, {"Escape"}));
    EXPECT_TRUE(both_show(display, sides, host_dir, menu)) << "the menu after the match";
    ASSERT_TRUE(keys_to(display, sides.host_window, {"Escape"}));
    int host_status = -1, guest_status = -1;
    ASSERT_TRUE(sides.host->wait_end(10000, host_status));
    ASSERT_TRUE(sides.guest->wait_end(10000, guest_status));
    EXPECT_EQ(host_status, 0);
    EXPECT_EQ(guest_status, 0);
    EXPECT_FALSE(fs::exists(guest_dir / "ratings.dat")) << "a rated match is stored on the host only";
}

// The colour that the pause turns black while the game stands, and the pixels of it in a picture.
constexpr uint32_t DIMMED_COLOUR = [] {
    const Rgb rgb = Palette::ega_rgb(Palette::STANDARD[1]);
    return uint32_t{rgb.r} << 16 | uint32_t{rgb.g} << 8 | rgb.b;
}();

int dimmed_pixels(const Picture& picture)
{
    return e2e::count_colour(picture, {0, 0, picture.width, picture.height}, DIMMED_COLOUR);
}

bool capture_both(const e2e::VirtualDisplay& display, const TwoSides& sides, const fs::path& scratch, Picture& host,
                  Picture& guest)
{
    return e2e::capture_window(display, sides.host_window, (scratch / "host.png").string(), host) &&
           e2e::capture_window(display, sides.guest_window, (scratch / "guest.png").string(), guest) &&
           host.width == WINDOW_WIDTH && guest.width == WINDOW_WIDTH;
}

// Waits until both windows show the same picture, paused (without the dimmed colour) or going
// (with it); false after ten seconds.
bool wait_both(const e2e::VirtualDisplay& display, const TwoSides& sides, const fs::path& scratch, bool paused,
               Picture& shown)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        Picture host, guest;
        if (capture_both(display, sides, scratch, host, guest) && (dimmed_pixels(host) == 0) == paused &&
            (dimmed_pixels(guest) == 0) == paused && (!paused || same_inside(host, guest))) {
            shown = host;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// During a level either side's pause key stands the game on both machines, dimmed, and either
// side's press goes on: the guest's press is taken by the host's game and the host's by the
// guest's. A press within the pause's first moment (or the first moment after it) is thrown
// away, so each press waits for that long.
TEST(NetworkMatch, EitherSidesPauseKeyStandsBothWindowsAndEitherSideGoesOn)
{
    e2e::VirtualDisplay display(2000, 1000);
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path host_dir = make_side_directory("network_pause_host");
    const fs::path guest_dir = make_side_directory("network_pause_guest");
    const std::vector<uint32_t> menu = e2e::headless_text_screen(host_dir, {});
    TwoSides sides;
    ASSERT_NO_FATAL_FAILURE(start_both(display, host_dir, guest_dir, sides));
    ASSERT_TRUE(both_show(display, sides, host_dir, menu)) << "the menu";
    // SIGHT on and START GAME.
    ASSERT_TRUE(keys_to(display, sides.host_window, {"Down", "Down", "Return", "Up", "Up", "Return"}));
    ASSERT_NO_FATAL_FAILURE(define_keys(display, sides, host_dir));
    ASSERT_TRUE(e2e::wait_for_first_pieces(display, sides.host_window, host_dir)) << "the level";

    constexpr auto PRESS_GUARD = std::chrono::milliseconds(1500);
    struct PauseCase {
        const char* pauser;
        const std::string* pausing;
        const std::string* going_on;
    };
    for (const PauseCase& c : {PauseCase{"the guest", &sides.guest_window, &sides.host_window},
                               PauseCase{"the host", &sides.host_window, &sides.guest_window}}) {
        SCOPED_TRACE(std::string(c.pauser) + " pauses");
        Picture going;
        ASSERT_TRUE(wait_both(display, sides, host_dir, false, going)) << "the level goes on";
        std::this_thread::sleep_for(PRESS_GUARD);
        ASSERT_TRUE(keys_to(display, *c.pausing, {"p"}));
        Picture paused;
        ASSERT_TRUE(wait_both(display, sides, host_dir, true, paused)) << "both dimmed, the same picture";
        EXPECT_GT(std::count_if(paused.xrgb.begin(), paused.xrgb.end(), [](uint32_t p) { return p != 0; }),
                  WINDOW_WIDTH * WINDOW_HEIGHT / 8)
            << "the play screen, not a black window";
        // The game stands on both machines: neither window has changed a moment later.
        std::this_thread::sleep_for(PRESS_GUARD);
        Picture host_later, guest_later;
        ASSERT_TRUE(capture_both(display, sides, host_dir, host_later, guest_later));
        EXPECT_TRUE(same_inside(host_later, paused)) << "the host's window moved while paused";
        EXPECT_TRUE(same_inside(guest_later, paused)) << "the guest's window moved while paused";
        ASSERT_TRUE(keys_to(display, *c.going_on, {"p"}));
        ASSERT_TRUE(wait_both(display, sides, host_dir, false, going)) << "both going on";
        // And the pieces fall again.
        bool moved = false;
        for (int attempt = 0; attempt < 100 && !moved; ++attempt) {
            Picture host_now, guest_now;
            moved = capture_both(display, sides, host_dir, host_now, guest_now) && !same_inside(host_now, going) &&
                    !same_inside(guest_now, going);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(moved) << "the level did not go on";
    }

    // The leave-play key ends both programs; each side's recording, the pauses in it, verifies.
    ASSERT_TRUE(keys_to(display, sides.host_window, {"q"}));
    int host_status = -1, guest_status = -1;
    ASSERT_TRUE(sides.host->wait_end(10000, host_status));
    ASSERT_TRUE(sides.guest->wait_end(10000, guest_status));
    EXPECT_EQ(host_status, 0);
    EXPECT_EQ(guest_status, 0);
    for (const fs::path& side : {host_dir, guest_dir}) {
        const std::string verdict = verify(display, side);
        EXPECT_EQ(verdict.rfind("the recording verifies", 0), 0u) << side << ": " << verdict;
    }
}

}  // namespace
