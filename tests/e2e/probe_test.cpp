#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "e2e_harness.h"

namespace {

using e2e::Region;

constexpr uint32_t EGA_BLUE = 0x0000AA;
constexpr uint32_t EGA_RED = 0xAA0000;
constexpr uint32_t EGA_GREEN = 0x00AA00;

// The probe in a window of its own on a display of its own, ready for keys.
class Probe : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display_.running()) << "Xvfb did not start";
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        log_ = ::testing::TempDir() + "probe_" + name + ".log";
        std::remove(log_.c_str());
        probe_ = std::make_unique<e2e::Program>(display_, E2E_PROBE, std::vector<std::string>{log_}, ::testing::TempDir());
        window_ = e2e::find_window(display_, "e2e probe");
        ASSERT_FALSE(window_.empty()) << "no probe window";
        ASSERT_TRUE(e2e::focus_window(display_, window_));
        ASSERT_TRUE(e2e::wait_for_line(log_, "phase raw"));
    }

    // The log lines after the phase line, up to the next phase line.
    std::vector<std::string> phase_lines(const std::string& phase) const
    {
        std::vector<std::string> out;
        bool inside = false;
        for (const std::string& line : e2e::read_lines(log_)) {
            if (line.rfind("phase ", 0) == 0) {
                inside = line == "phase " + phase;
            } else if (inside) {
                out.push_back(line);
            }
        }
        return out;
    }

    void keys(const std::vector<std::string>& names) { ASSERT_TRUE(e2e::press_keys(display_, names)); }

    void go_to_mouse_phase()
    {
        keys({"F10"});
        ASSERT_TRUE(e2e::wait_for_line(log_, "phase bios"));
        keys({"F10"});
        ASSERT_TRUE(e2e::wait_for_line(log_, "phase mouse"));
    }

    // Captures until the picture stands where expected, since a resize takes the probe's next frame,
    // and until two captures agree: on a busy machine a capture may meet a frame half drawn.
    Picture capture_when_lit(const Region& expected)
    {
        Picture picture;
        Picture previous;
        Region lit;
        for (int attempt = 0; attempt < 50; ++attempt) {
            const std::string png = ::testing::TempDir() + "probe_capture.png";
            if (e2e::capture_window(display_, window_, png, picture)) {
                lit = e2e::lit_bounds(picture);
                if (lit.x == expected.x && lit.y == expected.y && lit.width == expected.width &&
                    lit.height == expected.height && picture.xrgb == previous.xrgb) {
                    return picture;
                }
                previous = picture;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "picture lit at " << lit.x << "," << lit.y << " " << lit.width << "x" << lit.height
                      << ", expected " << expected.x << "," << expected.y << " " << expected.width << "x" << expected.height;
        return picture;
    }

    // Red block in the top left tenth, green in the bottom right tenth, blue between, in the box.
    static void expect_known_picture(const Picture& picture, const Region& box)
    {
        const int block_width = box.width / 10;
        const int block_height = box.height / 10;
        // Linear filtering blends the edges of the blocks over a pixel or two.
        const Region red{box.x + 2, box.y + 2, block_width - 4, block_height - 4};
        const Region green{box.x + box.width - block_width + 2, box.y + box.height - block_height + 2, block_width - 4,
                           block_height - 4};
        EXPECT_EQ(e2e::count_colour(picture, red, EGA_RED), red.width * red.height);
        EXPECT_EQ(e2e::count_colour(picture, green, EGA_GREEN), green.width * green.height);
        const Region middle{box.x + block_width + 2, box.y + block_height + 2, box.width - 2 * block_width - 4,
                            box.height - 2 * block_height - 4};
        EXPECT_EQ(e2e::count_colour(picture, middle, EGA_BLUE), middle.width * middle.height);
        EXPECT_EQ(e2e::pixel(picture, box.x + block_width + 2, box.y + 1), EGA_BLUE);
        EXPECT_EQ(e2e::pixel(picture, box.x + 1, box.y + block_height + 2), EGA_BLUE);
    }

    e2e::VirtualDisplay display_;
    std::string log_;
    std::unique_ptr<e2e::Program> probe_;
    std::string window_;
};

TEST_F(Probe, KeysArriveAsMakeCodesWithAHandlerAndAsBiosWordsWithout)
{
    // xdotool presses a modifier keysym together with the left modifier; a keycode presses just the
    // key (105 right Ctrl, 108 right Alt on the server's evdev keymap).
    keys({"a", "Up", "KP_Up", "Return", "KP_Enter", "105", "108", "shift+a", "Pause", "Print", "alt+Return", "F10"});
    ASSERT_TRUE(e2e::wait_for_line(log_, "phase bios"));
    const std::vector<std::string> raw = {
        "raw 1E", "raw 9E",                                   // a
        "raw E0", "raw 48", "raw E0", "raw C8",               // grey Up
        "raw 48", "raw C8",                                   // keypad Up: the same code without E0h
        "raw 1C", "raw 9C",                                   // Enter
        "raw E0", "raw 1C", "raw E0", "raw 9C",               // keypad Enter
        "raw E0", "raw 1D", "raw E0", "raw 9D",               // right Ctrl
        "raw E0", "raw 38", "raw E0", "raw B8",               // right Alt
        "raw 2A", "raw 1E", "raw AA", "raw 9E",               // Shift+a, as xdotool releases it
        "raw E1", "raw 1D", "raw 45", "raw E1", "raw 9D", "raw C5",                     // Pause
        "raw E0", "raw 2A", "raw E0", "raw 37", "raw E0", "raw B7", "raw E0", "raw AA", // Print Screen
        "raw 38", "raw B8",                                   // Alt+Enter: the Enter stays with the window
        "raw 44",                                             // F10, then the handler is gone
    };
    EXPECT_EQ(phase_lines("raw"), raw);

    keys({"a", "shift+a", "Up", "KP_Up", "Return", "Escape", "F1", "KP_Enter", "BackSpace", "Tab", "5", "KP_Add",
          "Next", "F10"});
    ASSERT_TRUE(e2e::wait_for_line(log_, "bios 4400"));
    const std::vector<std::string> bios = {
        "bios 1E61", "bios 1E41", "bios 4800", "bios 4800", "bios 1C0D", "bios 011B", "bios 3B00",
        "bios 1C0D", "bios 0E08", "bios 0F09", "bios 0635", "bios 4E2B", "bios 5100", "bios 4400",
    };
    EXPECT_EQ(phase_lines("bios"), bios);
}

TEST_F(Probe, ARussianLayoutTypesItsLettersInCodePage866)
{
    keys({"F10"});
    ASSERT_TRUE(e2e::wait_for_line(log_, "phase bios"));
    ASSERT_EQ(e2e::run_tool(display_, {"setxkbmap", "ru"}).status, 0);
    // By keycode, as a Russian user presses the keys: A, S, `, Up, F10 on the server's evdev keymap.
    keys({"38", "39", "49", "111", "76"});
    ASSERT_TRUE(e2e::wait_for_line(log_, "bios 4400"));
    const std::vector<std::string> bios = {"bios 1EE4", "bios 1FEB", "bios 29F1", "bios 4800", "bios 4400"};
    EXPECT_EQ(phase_lines("bios"), bios);
}

// A held key repeats its make code and is released once; desktops do not repeat the modifiers,
// but a player may have chosen one for a move and hold it to slide.
TEST_F(Probe, AHeldKeyRepeatsItsMakeCodeAndIsReleasedOnce)
{
    struct HeldCase {
        const char* key;
        const char* make;
        const char* release;
    };
    const HeldCase cases[] = {{"a", "raw 1E", "raw 9E"}, {"Control_L", "raw 1D", "raw 9D"}};
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.key);
        const std::vector<std::string> raw_before = phase_lines("raw");
        ASSERT_TRUE(e2e::hold_key(display_, c.key, 1500));
        // The release is the last thing of the hold.
        std::vector<std::string> raw = phase_lines("raw");
        for (int attempt = 0; attempt < 100 && (raw.size() == raw_before.size() || raw.back() != c.release); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            raw = phase_lines("raw");
        }
        raw.erase(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(raw_before.size()));
        ASSERT_GE(raw.size(), 4u);
        EXPECT_EQ(raw.back(), c.release);
        for (size_t i = 0; i + 1 < raw.size(); ++i) {
            EXPECT_EQ(raw[i], c.make) << "line " << i;
        }
    }
}

// A pause key held down must not end the pause it started: Pause is sent once a press.
TEST_F(Probe, AHeldPauseKeySendsItsSequenceOnce)
{
    ASSERT_TRUE(e2e::hold_key(display_, "Pause", 1500));
    keys({"F10"});
    ASSERT_TRUE(e2e::wait_for_line(log_, "phase bios"));
    const std::vector<std::string> raw = {"raw E1", "raw 1D", "raw 45", "raw E1", "raw 9D", "raw C5", "raw 44"};
    EXPECT_EQ(phase_lines("raw"), raw);
}

TEST_F(Probe, TheWindowShowsThePictureAt4To3)
{
    // The window opens at twice 640 x 480 on this 1920 x 1080 screen: the picture fills it.
    expect_known_picture(capture_when_lit({0, 0, 1280, 960}), {0, 0, 1280, 960});

    ASSERT_TRUE(e2e::resize_window(display_, window_, 1000, 600));
    const Region wide{100, 0, 800, 600};
    expect_known_picture(capture_when_lit(wide), wide);

    ASSERT_TRUE(e2e::resize_window(display_, window_, 600, 700));
    const Region tall{0, 125, 600, 450};
    expect_known_picture(capture_when_lit(tall), tall);
}

TEST_F(Probe, AClickArrivesInPictureCoordinates)
{
    go_to_mouse_phase();
    ASSERT_TRUE(e2e::resize_window(display_, window_, 1000, 600));
    // The letterbox is 800 x 600 at x 100; positions are taken at the centre of the window pixel.
    capture_when_lit({100, 0, 800, 600});
    struct ClickCase {
        int x, y, button;
        const char* logged;
    };
    const ClickCase clicks[] = {
        {500, 300, 1, "click 1 320 175"},
        {100, 0, 3, "click 2 0 0"},
        {101, 5, 1, "click 1 1 3"},        // taken at the pixel's corner it would be 0, 2
        {102, 2, 1, "click 1 2 1"},
        {899, 599, 1, "click 1 639 349"},
        {50, 590, 1, "click 1 0 344"},     // on the black bar: clamped to the picture
        {950, 10, 3, "click 2 639 6"},
    };
    std::vector<std::string> expected;
    for (const ClickCase& c : clicks) {
        ASSERT_TRUE(e2e::click(display_, window_, c.x, c.y, c.button));
        ASSERT_TRUE(e2e::wait_for_line(log_, c.logged)) << c.logged;
        expected.push_back(c.logged);
    }
    EXPECT_EQ(phase_lines("mouse"), expected);

    keys({"Escape"});
    int status = -1;
    ASSERT_TRUE(probe_->wait_end(5000, status));
    EXPECT_EQ(status, 0);
}

TEST_F(Probe, ClosingTheWindowEndsTheProgram)
{
    ASSERT_TRUE(e2e::close_window(display_, window_));
    int status = -1;
    ASSERT_TRUE(probe_->wait_end(5000, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(e2e::read_lines(log_).back(), "end");
}

}  // namespace

namespace {

// Xlib's own handler would end the program with status 1 on an X error about a window that is gone.
TEST(XErrors, AnErrorAboutAWindowThatIsGoneIsPassedOverWithOneLine)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const e2e::ToolResult result = e2e::run_program(display, E2E_X_ERROR_PROBE, ::testing::TempDir());
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, "went on\n");
    EXPECT_NE(result.errors.find("x error probe: passed over an X error: BadWindow"), std::string::npos)
        << result.errors;
}

}  // namespace
