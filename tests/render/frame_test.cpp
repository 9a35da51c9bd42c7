#include <gtest/gtest.h>

#include <vector>

#include "platform/video/display_font.h"
#include "platform/video/frame.h"

namespace {

constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t BLUE = 0x0000AA;
constexpr uint32_t BROWN = 0xAA5500;
constexpr uint32_t LIGHT_GREY = 0xAAAAAA;
constexpr uint32_t YELLOW = 0xFFFF55;
constexpr uint32_t WHITE = 0xFFFFFF;

constexpr uint64_t MS = 1'000'000;

class FrameTest : public ::testing::Test {
protected:
    uint32_t pixel(int x, int y) const { return frame_[y * FRAME_WIDTH + x]; }
    void render(uint64_t elapsed_ns) { render_frame(machine_, elapsed_ns, frame_.data()); }

    // Every pixel of the graphics screen in one colour.
    void fill_graphics(uint8_t colour)
    {
        machine_.video.set_mode(static_cast<uint8_t>(VideoMode::GRAPHICS));
        machine_.video.planar.select_planes(colour);
        for (int offset = 0; offset < PlanarScreen::PLANE_BYTES; ++offset) {
            machine_.video.planar.write(offset, 0xFF);
        }
    }

    // The pixel of a text cell at one of the 8 x 14 dots.
    uint32_t cell_pixel(int column, int row, int x, int line) const
    {
        return pixel(column * 8 + x, row * 14 + line);
    }

    Machine machine_{};
    std::vector<uint32_t> frame_ = std::vector<uint32_t>(FRAME_WIDTH * FRAME_HEIGHT, 0x12345678);
};

TEST_F(FrameTest, GraphicsPixelsGoThroughThePaletteRegisters)
{
    fill_graphics(1);
    PlanarScreen& planar = machine_.video.planar;
    planar.select_planes(0x0F);
    planar.write(0, 0);               // pixels 0..7 of line 0 black
    planar.select_planes(0x06);
    planar.write(0, 0x80);            // pixel 0 brown
    planar.select_planes(0x0E);
    planar.write(349 * 80 + 79, 0x01);   // planes 1..3 join the blue's plane 0 in the last pixel: white

    struct Case {
        int x, y;
        uint32_t colour;
    };
    render(0);
    for (const Case& c : {Case{0, 0, BROWN}, Case{1, 0, BLACK}, Case{8, 0, BLUE}, Case{638, 349, BLUE},
                          Case{639, 349, WHITE}}) {
        EXPECT_EQ(pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
    }

    // The pause turns colour 1 black; every other colour stays.
    machine_.video.palette.set_register(1, 0);
    render(0);
    for (const Case& c : {Case{0, 0, BROWN}, Case{8, 0, BLACK}, Case{639, 349, WHITE}}) {
        EXPECT_EQ(pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
    }
    int blue = 0;
    for (uint32_t colour : frame_) {
        blue += colour == BLUE ? 1 : 0;
    }
    EXPECT_EQ(blue, 0);
}

TEST_F(FrameTest, TextCellsShowTheDisplayFontInTheirAttributeColours)
{
    TextScreen& text = machine_.video.text;
    text.clear();
    text.set_cursor(0, 25);
    text.put(3, 2, 'A', 0x1E);   // yellow on blue
    text.put(79, 24, 219, 0x4F);   // █, white on red
    text.put(0, 0, 'A', 0xF9);   // blinking light blue on light grey: bit 7 is no bright background
    render(0);

    const uint8_t* a = &DISPLAY_FONT['A' * 14];
    for (int line = 0; line < 14; ++line) {
        for (int x = 0; x < 8; ++x) {
            const bool set = (a[line] & (0x80 >> x)) != 0;
            ASSERT_EQ(cell_pixel(3, 2, x, line), set ? YELLOW : BLUE) << x << "," << line;
            ASSERT_EQ(cell_pixel(0, 0, x, line), set ? 0x5555FF : LIGHT_GREY) << x << "," << line;
            ASSERT_EQ(cell_pixel(79, 24, x, line), WHITE);
        }
    }
    EXPECT_EQ(cell_pixel(4, 2, 0, 0), BLACK) << "a cleared cell is grey on black";
}

TEST_F(FrameTest, BlinkingCharactersAndTheCursorFollowTheClock)
{
    TextScreen& text = machine_.video.text;
    text.clear();
    text.put(10, 5, 219, 0x8E);   // blinking yellow █ on black
    text.put(11, 5, 219, 0x0E);   // the same, steady
    text.set_cursor(20, 7);
    struct Case {
        uint64_t elapsed_ns;
        bool character_shown;
        bool cursor_shown;
    };
    // The character shows for about 0.53 s and hides as long; the cursor changes every 0.27 s.
    constexpr Case CASES[] = {
        {0, true, true},           {200 * MS, true, true},     {300 * MS, true, false},
        {520 * MS, true, false},   {550 * MS, false, true},    {900 * MS, false, false},
        {1'060 * MS, false, false}, {1'080 * MS, true, true},  {10'700 * MS, true, true},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.elapsed_ns / MS);
        render(c.elapsed_ns);
        EXPECT_EQ(cell_pixel(10, 5, 0, 0), c.character_shown ? YELLOW : BLACK);
        EXPECT_EQ(cell_pixel(11, 5, 0, 0), YELLOW);
        for (int line = 0; line < 14; ++line) {
            const bool underline = line >= 12 && c.cursor_shown;
            EXPECT_EQ(cell_pixel(20, 7, 3, line), underline ? LIGHT_GREY : BLACK) << line;
        }
    }
}

TEST_F(FrameTest, CursorOnRow25IsNotSeen)
{
    machine_.video.text.clear();
    machine_.video.text.set_cursor(0, 25);
    render(0);
    for (uint32_t colour : frame_) {
        ASSERT_EQ(colour, BLACK);
    }
}

TEST_F(FrameTest, PointerShowsOnlyWhileTheDriverShowsIt)
{
    fill_graphics(1);
    Mouse& mouse = machine_.mouse;
    mouse.connect(true);
    mouse.reset();
    mouse.move_to(100, 50);

    struct Dot {
        int x, y;
        uint32_t colour;
    };
    // The tip and outline black, the inside white, beside it the screen.
    constexpr Dot ARROW[] = {{100, 50, BLACK}, {101, 52, WHITE}, {100, 64, BLACK}, {106, 60, BLACK},
                             {105, 60, WHITE}, {101, 50, BLUE},  {110, 50, BLUE},  {99, 50, BLUE},
                             {100, 65, BLUE}};
    render(0);
    EXPECT_EQ(pixel(101, 52), BLUE) << "hidden after the reset";

    mouse.show();
    render(0);
    for (const Dot& dot : ARROW) {
        EXPECT_EQ(pixel(dot.x, dot.y), dot.colour) << dot.x << "," << dot.y;
    }

    mouse.hide();
    render(0);
    EXPECT_EQ(pixel(101, 52), BLUE);
}

TEST_F(FrameTest, PointerAtTheCornerIsCutAtTheEdges)
{
    fill_graphics(1);
    machine_.mouse.connect(true);
    machine_.mouse.reset();
    machine_.mouse.show();
    struct Case {
        int x, y;
        uint32_t at_corner, left_of_corner;
    };
    // The tip alone, then the arrow's third row ("X.X") across the last two pixels.
    for (const Case& c : {Case{639, 349, BLACK, BLUE}, Case{637, 347, BLACK, WHITE}}) {
        machine_.mouse.move_to(c.x, c.y);
        render(0);
        EXPECT_EQ(pixel(639, 349), c.at_corner);
        EXPECT_EQ(pixel(638, 349), c.left_of_corner);
    }
}

}   // namespace

namespace {

// Each change that can alter the picture makes the watch say so once; time alone does not in
// graphics mode, and in text mode only when the blink phase turns.
TEST(FrameWatchTest, SeesEveryChangeOfWhatThePictureIsMadeFrom)
{
    Machine machine{};
    FrameWatch watch;
    EXPECT_TRUE(watch.changed(machine, 0));   // nothing shown yet
    EXPECT_FALSE(watch.changed(machine, 100 * MS));   // the cursor phase lasts about 267 ms
    EXPECT_TRUE(watch.changed(machine, 300 * MS));

    machine.video.text.put(3, 4, 'A', 0x1E);
    EXPECT_TRUE(watch.changed(machine, 300 * MS));
    machine.video.text.set_cursor(0, 25);
    EXPECT_TRUE(watch.changed(machine, 300 * MS));
    EXPECT_FALSE(watch.changed(machine, 300 * MS));

    machine.video.set_mode(static_cast<uint8_t>(VideoMode::GRAPHICS));
    EXPECT_TRUE(watch.changed(machine, 300 * MS));
    EXPECT_FALSE(watch.changed(machine, 5000 * MS));   // nothing blinks in graphics
    machine.video.planar.select_planes(4);
    machine.video.planar.write(27999, 0x01);
    EXPECT_TRUE(watch.changed(machine, 5000 * MS));
    machine.video.palette.set_register(1, 0);
    EXPECT_TRUE(watch.changed(machine, 5000 * MS));

    machine.mouse.connect(true);
    machine.mouse.reset();
    EXPECT_FALSE(watch.changed(machine, 5000 * MS));   // the pointer is hidden after a reset
    machine.mouse.show();
    EXPECT_TRUE(watch.changed(machine, 5000 * MS));
    machine.mouse.move_to(10, 10);
    EXPECT_TRUE(watch.changed(machine, 5000 * MS));
    EXPECT_FALSE(watch.changed(machine, 5000 * MS));
}

}  // namespace

namespace {

// A screen whose cursor is out of sight and where nothing blinks is still: no phase wakes the
// display for it. The cursor phase is 16 EGA frames, the characters' 32.
TEST(FrameWatchTest, OnlyWhatIsOnTheScreenBlinksTheTimeIn)
{
    constexpr uint64_t CURSOR_NS = 16 * (1'000'000'000 / 60);
    struct BlinkCase {
        const char* screen;
        bool graphics;
        int cursor_row;
        uint8_t attribute;
        uint64_t next_ns;   // from 300 ms
    };
    const BlinkCase cases[] = {
        {"menu, cursor below the last row", false, 25, 0x1E, NO_BLINK},
        {"cursor on the screen", false, 24, 0x1E, 2 * CURSOR_NS},
        {"a blinking character", false, 25, 0x9E, 2 * CURSOR_NS},
        {"graphics", true, 24, 0x9E, NO_BLINK},
    };
    for (const BlinkCase& c : cases) {
        SCOPED_TRACE(c.screen);
        Machine machine{};
        machine.video.text.put(3, 4, 'A', c.attribute);
        machine.video.text.set_cursor(0, c.cursor_row);
        if (c.graphics) {
            machine.video.set_mode(static_cast<uint8_t>(VideoMode::GRAPHICS));
        }
        EXPECT_EQ(next_blink_ns(machine, 300 * MS), c.next_ns);
        FrameWatch watch;
        watch.changed(machine, 300 * MS);
        EXPECT_EQ(watch.differs(machine, 3000 * MS), c.next_ns != NO_BLINK);
    }
}

}  // namespace
